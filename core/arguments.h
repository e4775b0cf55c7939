// The shell's own arguments: options, geometry, home directory, key set, -c/-k lines, a script
// or a start-up directory, and the conventions other programs start a shell with.
#pragma once

namespace vosku {

struct Session;

// What the arguments asked for, once read.
struct StartupArguments {
    bool argument_error = false; // a message was written: the banner does not clear the screen
    bool run_script = true;      // no -f: the start-up script runs
    bool quiet = false;          // -q: no banner
    bool skip_to_script = false; // -k ran its line, or -c came without one: no banner
    bool login = false;          // -l, or "-" before the program's name: a login shell
    bool finished = false;       // the program ends now, with `status`
    int status = 0;
};

// Reads argv[1] to argv[argc - 1] in order, as the table of the shell's arguments says, running a
// -c or -k line and a script named as an argument where they come.
void read_arguments(Session& session, int argc, char** argv, StartupArguments& result);

// The process status that ends a session the executor answered with `status`: the number of an
// `exit` when it was one, else the status itself.
int session_end_status(const Session& session, int status);

// Raises SHLVL by one for the programs the shell starts (1 when it is unset or no number).
void raise_shell_level();

} // namespace vosku
