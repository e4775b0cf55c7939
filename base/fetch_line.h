// fetch_line: the line reader for files and pipes, with "^" continuation.
#pragma once

#include <cstdio>

namespace vosku {

// Reads one line of `stream` into `buffer` (size bytes) without its "\n", terminated. At most
// size - 2 bytes are stored. "^" directly before a line end joins the next line (both dropped,
// the next byte stored whatever it is); "^" before any other byte is kept and that byte read
// again normally; the byte after a DBCS lead byte is never taken for "^". Returns true for a
// line; false (buffer terminated where it stopped) at end of input or when the line is longer.
[[nodiscard]] bool fetch_line(char* buffer, int size, std::FILE* stream);

} // namespace vosku
