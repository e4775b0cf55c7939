// The console keyboard: raw key bytes from the terminal, with escape sequences turned into
// extended keys (0 followed by a scan code), as OS/2's KbdCharIn delivered them.
#pragma once

namespace vosku {

// Reads one key byte from standard input, waiting for it. Puts the terminal into raw mode first
// if it is not there yet (no echo, no line editing, no signals, no flow control, no CR-to-LF
// translation, reverse wraparound on). Returns 0 to 255; an extended key is 0 and then, on the
// next call, its scan code (Backspace comes as 0x08, Ctrl-Space as 0 + 0x02). Returns -1 at end
// of input or on a read error.
int kbd_char_in();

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
