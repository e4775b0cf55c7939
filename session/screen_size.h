// The console size: the session's record of it and the services that find it.
#pragma once

#include <cstdio>

namespace vosku {

class LocalVariables;

struct ScreenSize {
    int columns;
    int lines;
};

// The size the console reports for `stream` (null: standard output) when it is a terminal and both
// values are above 1; otherwise COLUMNS and LINES (local variable first, then environment) as
// decimal numbers, a missing value or one not above 1 giving 80 columns and 25 lines.
ScreenSize screen_size_of(const LocalVariables& variables, std::FILE* stream);

// The width and height of the console the prompt and the built-ins use: 80 and 25 at first,
// refreshed before every command line, set by `mode`, `-g` and the video services at start-up.
// Every change of the size goes through here.
class ScreenState {
public:
    int columns() const { return columns_; }
    int lines() const { return lines_; }

    // The size `mode`, `-g` or the video services set.
    void set(int columns, int lines) {
        columns_ = columns;
        lines_ = lines;
    }
    void set_columns(int columns) { columns_ = columns; }
    void set_lines(int lines) { lines_ = lines; }

    // The size of standard output as screen_size_of finds it, COLUMNS and LINES taken from what
    // `variables` keeps of them.
    void refresh(LocalVariables& variables);

    // What the terminal did with its rows when the window's width changed (editor/resize.cpp):
    // -1 not seen yet, 0 kept them, 1 wrapped them again. The terminal is the same for every
    // editor of the session.
    int rows_rewrapped = -1;

private:
    int columns_ = 80;
    int lines_ = 25;
    // Standard output is never reopened: whether it is a terminal is asked once (-1: not yet).
    int stdout_is_terminal_ = -1;
    // The size COLUMNS and LINES gave, and the variables' kept generation then.
    struct FromVariables {
        bool known = false;
        unsigned long generation = 0;
        int columns = 80;
        int lines = 25;
    } from_variables_;
};

} // namespace vosku
