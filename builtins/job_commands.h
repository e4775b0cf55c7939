// The built-ins jobs, fg and bg, and the notices of jobs that started, stopped or ended, shown
// before a prompt.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// jobs [-l]: the job table, "[1]+ Stopped  sleep 30" (with -l the process id after the mark).
int cmd_jobs(Session& session, std::FILE* source, ArgList& args);
// fg [n]: continues job n (the current job without a number) in the foreground and waits.
int cmd_fg(Session& session, std::FILE* source, ArgList& args);
// bg [n]: continues stopped job n (the current job without a number) in the background.
int cmd_bg(Session& session, std::FILE* source, ArgList& args);

// Before a prompt: "[2] 12345" for each job started in the background since the last prompt,
// then a row for each one that stopped or ended ("[2]  Done  make"). A stop of the foreground
// line starts on a line of its own (the terminal echoed the key where the cursor was).
void report_job_changes();

} // namespace vosku
