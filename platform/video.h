// The console video services (VioSetCurType, VioGetCurPos, VioScrollUp, VioGetMode) on a
// terminal that understands xterm escape sequences. Nothing is written when standard output is
// not a terminal; every service then returns a non-zero result.
#pragma once

namespace vosku {

// Sets the cursor shape. start and end are cell lines or, when negative, percentages of the cell
// height: start 0 (or any start in the upper half) gives a steady block ("\e[2 q"), a start in
// the lower half (-50) a steady underline ("\e[4 q"). width and attr are accepted and ignored.
// The shape is reset to the terminal's default ("\e[0 q") at exit. Returns 0 on success.
int vio_set_cur_type(int start, int end, int width, int attr);

// Asks the terminal for the cursor position ("\e[6n", answer "\e[row;colR", given up after
// 200 ms). Stores the 0-based row and column. Keys typed meanwhile are kept for the keyboard.
// Returns 0 on success.
int vio_get_cur_pos(int* row, int* column);

// Scrolls the region up by lines lines, filling with blanks ("\e[nS"); the shell only scrolls
// the whole screen. The fill cell is accepted and ignored. Returns 0 on success.
int vio_scroll_up(int top, int left, int bottom, int right, int lines, const unsigned char* cell);

// Stores the screen size of standard output (TIOCGWINSZ). Returns 0 on success.
int vio_get_mode(int* columns, int* rows);

} // namespace vosku
