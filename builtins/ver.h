// The ver built-in.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in ver: writes the shell's version, then asks for the line to run with the command
// processor, which adds the system's.
int cmd_ver(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
