// The console keyboard: raw key bytes from the terminal, with escape sequences turned into
// extended keys (0 followed by a scan code), as OS/2's KbdCharIn delivered them.
#pragma once

#include <string>

namespace vosku {

// Reads one key byte from standard input, waiting for it. Puts the terminal into raw mode first
// if it is not there yet (no echo, no line editing, no signals, no flow control, no CR-to-LF
// translation, reverse wraparound on). Returns 0 to 255; an extended key is 0 and then, on the
// next call, its scan code (Backspace comes as 0x08, Ctrl-Space as 0 + 0x02). Returns -1 at end
// of input, on a read error, and when the shell has lost its terminal (hold_terminal, console.h).
// While it waits, a change of the window's size calls the resize handler, and it waits on.
int kbd_char_in();

// Reads one line from standard input in the terminal's own mode, which echoes and edits it (for
// terminals that take no escape sequences, and editors' shell buffers that edit the line
// themselves). The line end is not stored; the text comes in the process code page. Returns 1
// for a line (also an unfinished last one), 0 at the end of input or when the shell has lost its
// terminal, -2 when an interrupt (Ctrl-C, interrupt.h) came while it waited.
int kbd_line_in(std::string& line);

// What kbd_char_in calls when the terminal's window changes size while it waits for a key: an
// ordinary call, outside the signal handler, which may draw and ask the terminal. A null `call`
// calls nothing (the start).
struct ResizeHandler {
    void (*call)(void* context) = nullptr;
    void* context = nullptr;
};

// Installs `handler` and returns the one it replaces (to be put back). A change of size before
// this call is not reported to it: the caller takes the size it needs when it starts drawing.
ResizeHandler kbd_set_resize_handler(ResizeHandler handler);

// Arranges for the terminal to be put back at exit and when a signal ends the shell (any whose
// default action ends a process and that the shell neither handles nor ignores; the shell then
// ends as that signal ends it): its mode and, after take_terminal (console.h), its foreground
// group. kbd_char_in does it itself.
void kbd_restore_at_exit();

// Puts the terminal back into the mode it had before kbd_char_in, flushing standard output
// first. Does nothing when the terminal is not in raw mode. Called before every command runs;
// also done automatically at exit and when the shell is ended by a fatal signal.
void kbd_restore_mode();

// True when standard input is a terminal.
bool kbd_is_terminal();

// Hands bytes back to the keyboard so kbd_char_in returns them (in order) before reading again.
// Used by the video layer for keys typed while it waited for a terminal answer.
void kbd_push_bytes(const unsigned char* bytes, int count);

} // namespace vosku
