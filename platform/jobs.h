// Job control of the interactive shell: each line's program in a process group of its own, the
// terminal given to it while the shell waits, stopped and background programs kept as jobs.
#pragma once

#include <string>
#include <vector>

namespace vosku {

// Turns job control on, once the shell has the terminal for a group of its own (take_terminal,
// console.h): the shell becomes a child subreaper, so that programs a line leaves running in the
// background become its children when the line's command processor ends. False, and nothing
// changed, when the shell has no group of its own.
bool start_job_control();

// True once start_job_control has turned job control on (never in a forked child).
bool job_control_active();

enum class JobState : unsigned char { running, stopped, done };

// A job as the table holds it.
struct JobInfo {
    int number = 0;
    int group = 0; // its process group
    int pid = 0;   // the process the shell waits for (the group's leader)
    JobState state = JobState::running;
    int status = 0;      // done: the exit status, 128 + the signal for one ended by a signal
    int stop_signal = 0; // stopped: the signal that stopped it
    char mark = ' ';     // '+' the current job (fg and bg without a number), '-' the one before
    std::string line;
};

// What changed since the last call, for the notices before a prompt: jobs started in the
// background (to show their number and process id), jobs that stopped or ended. A job that
// ended leaves the table here.
struct JobChanges {
    std::vector<JobInfo> started;
    std::vector<JobInfo> changed;
    // The job that stopped was the foreground line: the terminal echoed the key where the
    // program left the cursor.
    bool stopped_in_foreground = false;
};

// Takes the states the system reports (without waiting) into the table: a background job that
// stopped (reading the terminal), was continued or ended. Programs the shell has become the
// parent of that are no jobs are waited for here.
void poll_jobs();

// The jobs in number order, after poll_jobs.
std::vector<JobInfo> list_jobs();

// The notices owed since the last call (after poll_jobs).
JobChanges take_job_changes();

// The job with this number, or the current job for 0; false when there is none.
bool find_job(int number, JobInfo& job);

// Continues a job in the foreground: the terminal modes it had when it stopped, the terminal
// given to its group, SIGCONT, and the shell waits until it ends or stops again, as
// sys_spawn_job does. Its status; -1 when there is no such job.
int continue_in_foreground(int number);

// Continues a stopped job in the background (SIGCONT); false when there is no such job.
bool continue_in_background(int number);

// The number of stopped jobs.
int stopped_job_count();

// At the shell's end: stopped jobs get SIGHUP and SIGCONT (so that they end rather than stay
// stopped with nobody to continue them); jobs still running are left running.
void hang_up_stopped_jobs();

// Inside the platform layer (process.cpp), around the start of a line's program: before it, the
// shell's children and the terminal's modes (in the user's mode, before the program can change
// them); after it, the wait for the program as a foreground job. A child that stops becomes a
// stopped job named `line`, the terminal's modes put back; children that appeared while it ran
// (programs it started in the background, handed to the shell) become running jobs. Returns as
// sys_spawn does.
struct ForegroundStart {
    std::vector<int> children;
};
ForegroundStart begin_foreground_job();
int wait_for_foreground_job(int pid, const char* line, const ForegroundStart& start);

} // namespace vosku
