// Pass 4: back-quoted commands replaced by their output.
#pragma once

#include "base/str_buffer.h"

namespace vosku {

struct Session;

// Replaces every `command` of `line` by the command's output (through aliases, the command
// rewriting and a pipe from the command processor). Null when the result is empty. The caller
// keeps `line`.
HeapString expand_backquotes(Session& session, const char* line);

} // namespace vosku
