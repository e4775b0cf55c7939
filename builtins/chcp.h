// The chcp built-in.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in chcp: shows the code page, or switches the shell's and the command processor's.
int cmd_chcp(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
