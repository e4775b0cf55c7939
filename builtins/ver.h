// The ver built-in.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;

// The built-in ver: writes the shell's version, then asks for the line to run with the command
// processor, which adds the system's.
int cmd_ver(std::FILE* source, ArgList& args);

} // namespace vosku
