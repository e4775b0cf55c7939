// Starting programs: synchronous starts with their exit status, pipes through the command
// processor, the overlay start, and the signal dispositions of the shell and its children.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/os2_types.h"
#include "platform/pipeline.h"

namespace vosku {

// Starts a program and waits for it (the C library's spawnv with P_WAIT). `program` is an OS/2
// path or name resolved as sys_search_program does; argv[0] names the program for the child and
// the list ends with a null pointer. The arguments are passed unchanged (for the command
// processor and our own programs). The child gets the host-form environment, the shell's working
// directory, the terminal in its normal mode and default signal dispositions, in the shell's
// process group. A stopped child is continued at once. Returns the exit status, 128 + the signal
// number for a child ended by a signal, or -1 when the program could not be started (the reason
// in sys_last_error()).
int sys_spawn(const char* program, const char* const* argv);

// sys_spawn for a line of the shell (the command processor with the line). While job control is
// on (jobs.h) the child runs in a process group of its own, made the terminal's foreground group
// until it ends or stops; one that stops stays stopped, a job named `line` (the line as typed),
// and its status is 128 + the signal that stopped it. Programs it leaves running in the
// background become jobs. Otherwise the same as sys_spawn.
int sys_spawn_job(const char* program, const char* const* argv, const char* line);

// Inside the platform layer (jobs.cpp): true when `pid` is the command of a sys_popen stream.
bool is_pipe_child(int pid);

// The main function of the command processor when this program has it linked in: called with
// the argument vector its own main gets, it returns the exit status.
using ProcessorMain = int (*)(int argc, char** argv);

// What to say about the way the last program sys_spawn waited for ended, as an interactive
// shell says it: the signal's description ("Segmentation fault", "Killed"), with
// " (core dumped)" when it left a core file; null when it exited, or when the signal was SIGINT
// (the user's Ctrl-C) or SIGPIPE (its reader had gone). forget_child_end() clears it.
const char* child_signal_report();
void forget_child_end();
// Keeps how a child the shell waited for ended, from its wait status: sys_spawn's waits, and the
// foreground job's of jobs.cpp.
void note_child_end(int wait_status);

// Makes sys_spawn of the command processor installed beside this program (the file "cmd.exe" in
// this program's directory, the same code as `run`) run `run` in the child it starts, instead of
// starting that file there: one program start less. The child is made what a fresh start would
// give the program: the host-form environment, default signal dispositions and an empty mask,
// no descriptor that a start would close, the standard streams and every record of this layer as
// a new process finds them (state_registry.h), and self_path() naming that file. Any other program
// is started as before.
void set_own_command_processor(ProcessorMain run);

// A line of the command processor that the caller starts itself, in its own process, without
// a child of the command processor: what the processor would have started, after doing
// everything it does before (its redirections opened, the program resolved, the arguments made).
struct ProgramStart {
    enum class Outcome {
        declined, // nothing done: the line needs the command processor itself
        done,     // the processor's work ended the line before any start (`status`, reported)
        start,    // the program below is to be started in the processor's place
    };
    Outcome outcome = Outcome::declined;
    int status = 0;
    std::string path;                   // host path
    std::vector<std::string> arguments; // host form, argv[0] first
    std::vector<FdMove> moves;          // applied in the child in order
    std::vector<int> opened;            // descriptors opened for the moves; the caller closes them
    // Reports that the program could not be started (the errno value) as the processor reports
    // it, and gives the status.
    std::function<int(int error)> failed;
};

// Prepares "cmd.exe /C line" (its argument vector) for a start in this process.
using OwnLineStarter = void (*)(int argc, char** argv, ProgramStart& start);

// With the command processor's main set (set_own_command_processor), makes sys_spawn_job of it
// start the program of a line itself when `prepare` takes the line and this process's platform
// records are what the processor's fresh start would find (the environment, the drives and the
// working directory, the code pages and the host encoding): the program is started from a
// vfork-like child that resets only the signals not at their default, as the processor would
// have started it in its child's place. Null: every line
// through the processor's child.
void set_own_line_starter(OwnLineStarter prepare);

// The same for a host program (exec, the ls fallback): arguments from argv[1] on are expanded and
// converted with host_arguments_of (paths.h) first.
int spawn_host_program(const char* program, const char* const* argv);

// Runs `command` through the command processor (COMSPEC, else cmd.exe found on PATH) with "/C"
// and connects its standard output ("r", "rt", "rb") or standard input ("w", "wt", "wb") to the
// returned stream; without "b" the text crosses the conversion point (transcode.h). Null when the
// pipe or the process cannot be made (sys_last_error()).
std::FILE* sys_popen(const char* command, const char* mode);

// Closes a stream of sys_popen and waits for the command; its exit status as sys_spawn gives it,
// or -1 for a stream that sys_popen did not give.
int sys_pclose(std::FILE* stream);

// Replaces this process with a host program (the C library's overlay start, for `exec`): the
// program is resolved as sys_search_program does, the arguments converted as
// spawn_host_program does, the terminal restored to its normal mode first, the environment in
// host form, signal dispositions set to their defaults. Returns only on failure, with the reason.
APIRET sys_execvp(const char* program, const char* const* argv);

// The shell itself ignores SIGTSTP, SIGTTIN and SIGTTOU (Ctrl-Z stops the program it waits for,
// never the shell; see jobs.h), SIGQUIT
// (Ctrl-\ while a program runs ends the program, not the shell) and SIGPIPE (a built-in writing
// into a pipe whose reader has ended gets a write error instead of ending the shell). Its
// children get the default dispositions again.
void ignore_job_control_signals();

} // namespace vosku
