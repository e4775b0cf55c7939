// Pass 5 of the command-line passes: the command word of each statement rewritten for the
// command processor (background prefixes, Java classes, "#!" scripts, script headers) and the
// "|&" and "&;" separators.
#pragma once

#include "base/str_buffer.h"

namespace vosku {

// Returns the rewritten line; the caller keeps `line`. May raise MallocError.
HeapString rewrite_commands(const char* line);
// True when the pass would return `line` byte for byte, so that it can be skipped.
bool rewrite_leaves_unchanged(const char* line);

} // namespace vosku
