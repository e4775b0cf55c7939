// The console keyboard: raw key bytes from the terminal, with escape sequences turned into
// extended keys (0 followed by a scan code), as OS/2's KbdCharIn delivered them.
#pragma once

#include <string>

struct termios;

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

// Inside the platform layer: a terminal query (video.cpp) has changed the terminal's mode from
// `before`, and has put it back. Until then a signal that ends the shell restores `before`.
void kbd_query_mode_changed(const struct termios& before);
void kbd_query_mode_restored();

// From now on SIGHUP and SIGTERM (unless ignored when the shell started) end an interactive
// shell's input: kbd_char_in gives end of input, and the shell ends as it does then.
void end_input_on_termination();

// The signal that ended the input that way, or 0.
int termination_signal();

// The shell ends (its ATEXIT command runs next): a SIGHUP or SIGTERM from now on ends it at once,
// and standard streams whose terminal has hung up are pointed at the null device.
void begin_ending();

// Ends the process as `signal_number` does, the terminal put back first.
[[noreturn]] void end_interactive_by_signal(int signal_number);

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
