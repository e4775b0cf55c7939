// Running programs for cmd.exe: pipelines of children with redirected descriptors, background
// and detached starts, the overlay start, waiting, and the few host facts cmd.exe asks for.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vosku {

enum class RedirectOpen { read, write, append };

// Opens a host file as a redirection target (close-on-exec, created with mode 0666 minus the
// umask when written). Returns the descriptor, or -1 with the error in last_error().
int open_redirect(const char* host_path, RedirectOpen mode);

// Closes a descriptor obtained from this file's functions; -1 is ignored.
void close_descriptor(int fd);

// The error number of the last failing call of this file, and its text.
int last_error();
const char* error_text(int error);

// Makes sure descriptors 0, 1 and 2 are open (on /dev/null when they are not), so that no
// descriptor opened later takes one of their numbers.
void ensure_standard_descriptors();

// In this process: a close-on-exec copy of fd (-1 when fd is not open).
[[nodiscard]] int save_descriptor(int fd);
// In this process: makes target a copy of source. False on failure.
[[nodiscard]] bool move_descriptor(int source, int target);
// In this process: puts the saved copy back onto fd and closes the copy; a saved value of -1
// closes fd.
void restore_descriptor(int saved, int fd);

// One descriptor change applied in a child before it runs: target becomes a copy of source.
struct FdMove {
    int source;
    int target;
};

// One process of a pipeline: a program started with execv, or a function run in a forked
// child whose result is the child's exit status.
struct ProgramStage {
    const char* path = nullptr; // host path of the program; null: run `body`
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    std::function<int()> body;
    std::vector<FdMove> moves; // applied in order, after the pipe ends are in place
};

// Starts every stage at once, standard output of each piped into standard input of the next,
// then waits for all of them. Descriptors listed in `close_in_children` are closed in every
// child after its moves. Returns the exit status of the last stage: 128 + the signal number
// for one ended by a signal; 126 when a program could not be run (the child says why on its
// error stream). While it waits, interrupt and quit signals are ignored by this process; the
// children get the default dispositions. A stopped child is continued at once.
int run_pipeline(std::vector<ProgramStage>& stages, const std::vector<int>& close_in_children);

// The signal that ended the last stage run_pipeline waited for (0 when it exited).
int last_stage_signal();

// Ends this process by `signal`, as the program it ran was ended, so that whoever waits for it
// sees the same: the default action, no core file of its own (the program left its own).
// Ends with 128 + signal when the signal does not end it.
[[noreturn]] void end_by_signal(int signal);

enum class Background {
    // keeps the terminal and the standard streams; ignores interrupt and quit. When this
    // process leads the terminal's foreground group (the line of a job-control shell), in a
    // process group of its own instead, outside the foreground, with the default dispositions.
    shared,
    detached, // new session, standard streams on /dev/null before the stage's moves
};

// Starts one stage without waiting for it. Returns its process id, or -1.
long start_background(const ProgramStage& stage, Background how,
                      const std::vector<int>& close_in_children);

// Replaces this process with the program. A file the kernel does not run (a script without
// a "#!" line) is run by /bin/sh. Returns only on failure, with the error in last_error().
void exec_program(const char* path, char* const* argv, char* const* envp);

// The host path of the running program.
std::string self_path();

// Inside the platform layer only (process.cpp): in a forked child that runs a program linked into
// this one, self_path() answers `host_path`, that program's file, from now on.
void set_self_path(const std::string& host_path);

// The host system's name and release (uname); empty texts when unknown.
void host_system(std::string& name, std::string& release);

// The name of this machine on the network (uname's node name); empty when unknown.
std::string host_node_name();

// What a host path is (symbolic links followed), without any letter-case lookup.
enum class HostFileKind { missing, directory, regular, executable, other };
HostFileKind host_file_kind(const char* host_path);

// Reads up to `limit` bytes of a host file into `out`. False when it cannot be opened or read.
bool read_host_file(const char* host_path, std::string& out, std::size_t limit);

// A file without a name for the bytes a stage of a pipeline hands back to this process: open
// for reading and writing, removed already, closed on exec. -1 with the error in last_error().
int open_scratch_file();

// Copies everything readable from `from` to `to` (descriptors). False on a read or write error.
bool copy_stream(int from, int to);

// Reads a scratch file whole from its beginning.
bool read_scratch_file(int fd, std::string& out);

} // namespace vosku

