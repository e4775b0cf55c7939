// The chcp built-in.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;

// The built-in chcp: shows the code page, or switches the shell's and the command processor's.
int cmd_chcp(std::FILE* source, ArgList& args);

} // namespace vosku
