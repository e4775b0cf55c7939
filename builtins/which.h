// The which built-in.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;

// The built-in which: tells what each name resolves to (a replacement, a built-in, or the file
// found).
int cmd_which(std::FILE* source, ArgList& args);

} // namespace vosku
