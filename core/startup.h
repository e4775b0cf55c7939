// Start-up of the shell and the state it leaves for the rest: the command processor's path, the
// last status, the end-of-session action.
#pragma once

namespace vosku {

// Full path of CMD.EXE found on PATH at start-up (empty before).
const char* command_processor_path();

// Sets the command processor path and puts "COMSPEC=" with it into the environment.
void set_command_processor_path(const char* path);

// Status of the last line run from the interactive loop; 0 after an empty line.
extern int last_status;

// Runs the ATEXIT variable's value as a command line, or writes "\nGood bye!\n".
void at_exit();

// The whole program: start-up steps, arguments, start-up script, then the loops. Its result is
// the process exit status.
int vosku_main(int argc, char** argv);

} // namespace vosku
