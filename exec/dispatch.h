// The built-ins exit and rem, which only answer the executor.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;

// The built-in exit: status_exit, whatever its arguments.
int cmd_exit(std::FILE* source, ArgList& args);
// The built-in rem: 0, whatever its arguments (the passes have run over the line already).
int cmd_rem(std::FILE* source, ArgList& args);

} // namespace vosku
