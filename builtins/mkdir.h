// The md/mkdir and rd/rmdir built-ins.
#pragma once

namespace vosku {

// Removes one trailing single-byte "\" or "/" from `path` (double-byte characters stepped over).
void strip_trailing_separator(char* path);

} // namespace vosku
