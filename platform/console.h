// What the console tells about a stream: whether it is a terminal, and its size.
#pragma once

#include <cstdio>

namespace vosku {

// True when the stream's descriptor is a terminal.
bool sys_isatty(std::FILE* stream);

// The size a terminal reports for the stream (TIOCGWINSZ); null means standard output. False,
// with nothing stored, when the stream is not a terminal or reports no size.
bool console_size(std::FILE* stream, int* columns, int* lines);

} // namespace vosku
