// Pass 5 of the command-line passes: the command word of each statement rewritten for the
// command processor (background prefixes, Java classes, "#!" scripts, script headers) and the
// "|&" and "&;" separators.
#pragma once

#include "base/str_buffer.h"

namespace vosku {

struct Session;

// Returns the rewritten line; the caller keeps `line`. Built-ins and variables are those of
// `session`. May raise MallocError.
HeapString rewrite_commands(Session& session, const char* line);
// True when the pass would return `line` byte for byte, so that it can be skipped.
bool rewrite_leaves_unchanged(Session& session, const char* line);

} // namespace vosku
