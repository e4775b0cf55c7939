// The built-ins exit and rem, which only answer the executor.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in exit: status_exit, with the status its number asks for (modulo 256; 0 without
// one, 2 for a word that is no number, reported) left in the session's exit_status.
int cmd_exit(Session& session, std::FILE* source, ArgList& args);
// The built-in rem: 0, whatever its arguments (the passes have run over the line already).
int cmd_rem(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
