// The console size: the two globals and the services that find it.
#pragma once

#include <cstdio>

namespace vosku {

// Width and height of the console; 80 and 25 at first, refreshed before every command line.
extern int screen_columns;
extern int screen_lines;

struct ScreenSize {
    int columns;
    int lines;
};

// COLUMNS and LINES (local variable first, then environment) as decimal numbers; a missing value
// or one not above 1 gives 80 columns and 25 lines respectively.
ScreenSize screen_size_from_environment();

// The size the console reports for `stream` (null: standard output) when it is a terminal and both
// values are above 1; otherwise screen_size_from_environment().
ScreenSize screen_size_of(std::FILE* stream);

// Sets screen_columns and screen_lines from standard output.
void refresh_screen_size();

} // namespace vosku
