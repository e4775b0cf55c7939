// The built-ins exit and rem, which only answer the executor.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in exit: status_exit, whatever its arguments.
int cmd_exit(Session& session, std::FILE* source, ArgList& args);
// The built-in rem: 0, whatever its arguments (the passes have run over the line already).
int cmd_rem(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
