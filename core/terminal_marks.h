// Marks for terminals that follow the shell (beyond the text they show): the current directory
// (OSC 7), and where each prompt, command line and output begins and how the command ended
// (OSC 133), as terminal emulators read them to open new tabs in the same directory and to jump
// between commands. Only on a terminal that takes sequences (not plain_terminal) and unless
// VOSKU_SHELL_INTEGRATION is 0.
#pragma once

#include <string>

namespace vosku {

class LocalVariables;

// Whether the interactive loop writes the marks now (TERM and VOSKU_SHELL_INTEGRATION as
// `variables` give them).
bool terminal_marks_on(const LocalVariables& variables);

// `prompt` framed for the terminal: the prompt mark and, when the directory changed since the
// last prompt, its OSC 7, before it; the command-line mark after it.
std::string marked_prompt(const char* prompt);

// Written when an accepted line starts to run, and when it has ended with `status`.
void mark_output_start();
void mark_command_end(int status);

} // namespace vosku
