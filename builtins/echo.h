// The built-ins echo and lecho (handlers declared in exec/builtin_handlers.h).
#pragma once

#include <cstdio>

namespace vosku {

// Writes the text [p, end) with echo's rules (caret escapes, quotes, the walk ending at a
// redirection) to `out`, without the final line end. False when "^c" asked for no line end.
bool echo_text(std::FILE* out, const char* p, const char* end);

} // namespace vosku
