// cmd.exe's program: its arguments read, its line run, its exit status. The program's main and a
// program that has cmd.exe linked in (to run it in a child of its own) both start here.
#pragma once

namespace vosku::cmdproc {

// "cmd.exe /C text...": the arguments after "/C" (or "/c") joined with single blanks into one
// line, which is run; the status of its last statement. Without "/C" a usage line, status 1.
// Sets up the platform layer first.
int command_processor_main(int argc, char** argv);

} // namespace vosku::cmdproc
