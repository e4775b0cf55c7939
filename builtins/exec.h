// The exec built-in.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in exec: replaces the shell by the program named; returns only when none was named or
// it could not start.
int cmd_exec(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
