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

enum class LineRead {
    line,     // a line, also the unfinished last line of the input
    too_long, // a line longer than size - 2 bytes, read to its end; the buffer holds its start
    end,      // nothing was left to read
};

// Reads one line as fetch_line does, for scripts and piped input, where nothing may be lost: a
// line that does not fit is read on to its line end, so the next call reads the next line, and
// an unfinished last line is a line. When `line_ends` is given, it grows by the line ends read
// (the joined ones and those of a long line included), so the caller can number its lines.
// A line that lies whole in the stream's buffer is found with memchr and taken at once; any
// other is read a byte at a time.
[[nodiscard]] LineRead read_line(char* buffer, int size, std::FILE* stream,
                                 int* line_ends = nullptr);
// read_line always a byte at a time: the reading the block path must agree with.
[[nodiscard]] LineRead read_line_by_bytes(char* buffer, int size, std::FILE* stream,
                                          int* line_ends = nullptr);

} // namespace vosku
