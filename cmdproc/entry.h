// cmd.exe's program: its arguments read, its line run, its exit status. The program's main and a
// program that has cmd.exe linked in (to run it in a child of its own, or to start the program
// of a line itself) both start here.
#pragma once

#include "platform/process.h"

namespace vosku::cmdproc {

// "cmd.exe /C text...": the arguments after "/C" (or "/c") joined with single blanks into one
// line, which is run; the status of its last statement. Without "/C" a usage line, status 1.
// Sets up the platform layer first.
int command_processor_main(int argc, char** argv);

// The same arguments read as command_processor_main reads them, for a caller that starts the
// program of a one-program line itself (Processor::hand_over_line); `start` says what to start,
// or that the line is declined and nothing was done.
void prepare_program_start(int argc, char** argv, ProgramStart& start);

} // namespace vosku::cmdproc
