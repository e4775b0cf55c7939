// The built-in source/call and the REXX program runner it shares with the start-up.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// At most this many source commands run inside one another (Session::source_nesting counts them).
inline constexpr int source_nesting_limit = 6;

// Runs the REXX program `script` (an OS/2 path) with `count` argument strings, "VOSKU" as its
// environment, whose commands run as lines of `session`. Returns the program's return code (16
// bits, sign-extended), the interpreter's own code when it could not run the program, or 1 (after
// one line on standard error) when the shell has no interpreter.
int run_rexx(Session& session, const char* script, int count, const char* const* arguments);

// Runs the script file `path` as a program runs it: a REXX program (first line "/*") with the
// `count` arguments, otherwise its lines through the executor, the file as command source, up to
// its end or an `exit`. Returns the REXX return code, status_exit after an `exit`, else the status
// of the last line run (0 for none); 127 after a message when the file cannot be opened.
int run_script_program(Session& session, const char* path, int count,
                       const char* const* arguments);

// The built-ins source and call: run a script or a REXX program, or load a history or message file.
int cmd_source(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
