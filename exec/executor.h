// The command executor: one line through the passes, then statement by statement to the built-ins
// or to the command processor.
#pragma once

#include <cstdio>

namespace vosku {

struct Session;

// Statuses with a meaning of their own between built-ins, the executor and its callers.
inline constexpr int status_exit = -32768;        // `exit`: the caller ends
inline constexpr int status_also_cmd = -32767;    // run the whole line with CMD.EXE as well
inline constexpr int status_interrupted = -32766; // a built-in was interrupted

// Runs one line of `session` read from `source` (the stream built-ins may read further lines
// from). Returns the status of the last statement run, status_exit, status_interrupted, 1 for a
// redirection without a target, or -1 when the line was abandoned on an exception (reported
// here).
int run_line(Session& session, std::FILE* source, const char* line);

// Hands `line` to the command processor with "/C" and waits; its exit status. With the `echo`
// option on, the line is first written to standard output. In a shell with job control the
// command processor runs as a job named `typed` (the line as the user typed it, see
// platform/jobs.h): Ctrl-Z stops it and gives the prompt back.
int run_with_command_processor(const char* line, const char* typed);

} // namespace vosku
