// The console: whether a stream is a terminal and its size, how the terminal treats its rows
// when the window changes width, and which process group owns it.
#pragma once

#include <cstdio>

namespace vosku {

// True when the stream's descriptor is a terminal.
bool sys_isatty(std::FILE* stream);

// The size a terminal reports for the stream (TIOCGWINSZ); null means standard output. False,
// with nothing stored, when the stream is not a terminal or reports no size.
bool console_size(std::FILE* stream, int* columns, int* lines);

// A guess, from the environment, whether the terminal re-wraps its rows when its window
// changes width (tmux, VTE, kitty and most current terminals do; xterm and the Linux console
// do not). Only a tie-breaker: the editor asks the terminal where the cursor went first.
bool console_rewraps_rows();

// The interactive shell's hold on the terminal of standard input. The shell puts itself into a
// process group of its own and makes it the terminal's foreground group, so that Ctrl-C and
// Ctrl-Z reach the shell and the programs it starts (in that group, or under job control in
// groups of their own that it gives the terminal to, jobs.h) and never the program that started
// the shell. A shell started in the background stops until it is brought
// to the foreground. The group that held the terminal gets it back at exit, also when a fatal
// signal ends the shell. Does nothing when standard input is not a terminal, or a second time.
// False when the terminal could not be had (the shell was started in the background of a group
// that nothing can bring to the foreground).
bool take_terminal();

// True while the terminal is the shell's: always when take_terminal has not taken it, else
// when the shell's group is the terminal's foreground group. A foreground group left without
// any process (a program that took the terminal and ended) gives it back to the shell; a live
// one (the shell's parent took it back) means the shell has lost its terminal.
bool hold_terminal();

// True when take_terminal has made the shell's group the terminal's foreground group.
bool own_terminal_group();

// Job control (jobs.h): makes `group` the terminal's foreground group, while the shell has a
// group of its own; false otherwise or when the system refuses.
bool give_terminal_to(int group);

// Job control: makes the shell's group the foreground group again, whoever holds the terminal
// (a job that stopped or ended). True when it is, or when take_terminal took nothing.
bool reclaim_terminal();

// Gives the terminal back to the group that held it before take_terminal, when the shell still
// has it. Safe in a signal handler; does nothing when take_terminal took nothing.
void give_back_terminal();

} // namespace vosku
