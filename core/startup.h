// Start-up of the shell and the end-of-session action.
#pragma once

namespace vosku {

struct Session;

// Runs the ATEXIT variable's value as a command line of `session`, or writes "\nGood bye!\n".
void at_exit(Session& session);

// The whole program: start-up steps, arguments, start-up script, then the loops. Its result is
// the process exit status.
int vosku_main(int argc, char** argv);

} // namespace vosku
