// Starting programs: waiting starts, pipes through the command processor, the overlay start, and
// the signal dispositions of the shell and its children.
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <initializer_list>
#include <new>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/codepage.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/host_errors.h"
#include "platform/jobs.h"
#include "platform/keyboard.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/signal_dispositions.h"
#include "platform/state_registry.h"
#include "platform/text_streams.h"
#include "platform/transcode.h"

namespace vosku {
namespace {

// The host path of a program resolved as the C library's program start does.
APIRET program_host_path(const char* program, std::string& host) {
    std::string os2;
    APIRET rc = search_program(program, os2);
    if (rc != NO_ERROR) return rc;
    return to_host(os2.c_str(), host);
}

// Arguments in host form: only their text converted (for our own programs), or converted for a
// host program as cmd.exe converts them.
std::vector<std::string> host_arguments(const char* const* argv, bool convert) {
    std::vector<std::string> out;
    std::string storage;
    for (std::size_t i = 0; argv != nullptr && argv[i] != nullptr; ++i) {
        if (convert && i > 0)
            host_arguments_of(argv[i], out);
        else
            out.emplace_back(text_to_host(argv[i], storage));
    }
    return out;
}

std::vector<char*> pointers_of(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// How the last child wait_for waited for ended.
struct ChildEnd {
    int signal = 0; // 0: it exited
    bool core_dumped = false;
    std::string report;
};

// Waits for a child, continuing it when it stops; its status in the shell's form.
int wait_for(pid_t pid) {
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WUNTRACED);
        if (done < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (WIFSTOPPED(status)) {
            ::kill(pid, SIGCONT);
            continue;
        }
        // A program that took the terminal for a group of its own and ended without giving it
        // back leaves it to nobody: the shell takes it back.
        hold_terminal();
        note_child_end(status);
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    }
}

// Starts `host` with posix_spawn: default dispositions for every signal, an empty mask, the
// host environment. A file the kernel does not run is run by /bin/sh. A foreground job gets a
// process group of its own, made the terminal's foreground group before the program runs.
// -1 with the reason.
pid_t start(const std::string& host, std::vector<std::string>& arguments,
            posix_spawn_file_actions_t* actions, bool foreground_job = false) {
    kbd_restore_mode();
    std::fflush(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    posix_spawn_file_actions_t job_actions;
    if (foreground_job) {
        // The child runs with every signal blocked until it starts the program, so it may take
        // the terminal from the background group it is in.
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawn_file_actions_init(&job_actions);
        posix_spawn_file_actions_addtcsetpgrp_np(&job_actions, 0);
        actions = &job_actions;
    }
    posix_spawnattr_setflags(&attributes, flags);
    HostEnvironment environment;
    std::vector<char*> argv = pointers_of(arguments);
    if (argv.size() == 1) argv.insert(argv.begin(), const_cast<char*>(host.c_str()));
    pid_t pid = -1;
    int error =
        ::posix_spawn(&pid, host.c_str(), actions, &attributes, argv.data(), environment.envp());
    if (error == ENOEXEC) {
        std::vector<char*> shell_argv;
        shell_argv.push_back(const_cast<char*>("sh"));
        shell_argv.push_back(const_cast<char*>(host.c_str()));
        for (std::size_t i = 1; argv[i] != nullptr; ++i)
            shell_argv.push_back(argv[i]);
        shell_argv.push_back(nullptr);
        error = ::posix_spawn(&pid, "/bin/sh", actions, &attributes, shell_argv.data(),
                              environment.envp());
    }
    posix_spawnattr_destroy(&attributes);
    if (foreground_job) posix_spawn_file_actions_destroy(&job_actions);
    if (error != 0) {
        set_last_errno(error);
        return -1;
    }
    return pid;
}

struct PipeChild {
    std::FILE* stream;
    pid_t pid;
};

// The command processor installed beside this program, by identity.
struct OwnProcessorFile {
    bool known = false; // looked up (once for each program file: a forked child looks again)
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// Where the command processor's name led last: while the drives' directories and the
// environment are as they were and the file there is still the one beside this program, the
// name leads there again (a name reached as written only: its letter case looked up nowhere).
struct OwnProcessorPath {
    std::string program;
    std::string host;
    unsigned long directories = 0;
    unsigned long environment = 0;
};

// The signals whose disposition may not be the default: all of them until they were asked, then
// those found so and those this layer has changed since.
struct ChangedSignals {
    bool known = false;
    sigset_t set;
};

// Whether this process's platform records are what a fresh start finds, for the counts of the
// changes they were compared at.
struct StartStateCheck {
    bool known = false;
    unsigned long environment = 0;
    unsigned long directories = 0;
    ULONG code_page = 0;
    bool same = false;
};

// The file's record.
struct Processes {
    std::vector<PipeChild> pipe_children;
    ProcessorMain own_processor = nullptr;
    OwnLineStarter own_line_starter = nullptr;
    StartStateCheck start_state;
    OwnProcessorFile own_processor_file;
    OwnProcessorPath own_processor_path;
    ChangedSignals changed_signals;
    ChildEnd child_end; // of the last child waited for
};
Processes processes;

void reset_processes() {
    processes = Processes();
}


// The dispositions that are not the default, as the state check compares them.
std::string describe_signals() {
    std::string out;
    for (int s = 1; s < NSIG; ++s) {
        struct sigaction now;
        if (::sigaction(s, nullptr, &now) != 0 || now.sa_handler == SIG_DFL) continue;
        out += std::to_string(s) + (now.sa_handler == SIG_IGN ? "=ignored " : "=handled ");
    }
    return out;
}

const StateRecord processes_record("platform/process", StateScope::platform, reset_processes,
                                   describe_signals);

const OwnProcessorFile& own_processor_file() {
    OwnProcessorFile& file = processes.own_processor_file;
    if (file.known) return file;
    file.known = true;
    const std::string self = self_path();
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) return file;
    struct stat info;
    if (::stat((self.substr(0, slash + 1) + "cmd.exe").c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return file;
    file.present = true;
    file.device = info.st_dev;
    file.inode = info.st_ino;
    return file;
}

bool is_own_processor_file(const struct stat& info) {
    const OwnProcessorFile& own = own_processor_file();
    return own.present && info.st_dev == own.device && info.st_ino == own.inode;
}

// The host path of the command processor `program` names when it is the one beside this
// program and led there before (see OwnProcessorPath), with one status call; else false.
bool own_processor_again(const char* program, std::string& host) {
    const OwnProcessorPath& last = processes.own_processor_path;
    if (processes.own_processor == nullptr || last.host.empty() || last.program != program ||
        last.directories != directories_generation() ||
        last.environment != environment_generation())
        return false;
    struct stat info;
    if (::stat(last.host.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !is_own_processor_file(info) || ::access(last.host.c_str(), X_OK) != 0)
        return false;
    host = last.host;
    return true;
}

void remember_own_processor(const char* program, const std::string& host) {
    std::string lexical;
    if (to_host_lexical(program, lexical) != NO_ERROR || lexical != host) return;
    processes.own_processor_path = {program, host, directories_generation(),
                                    environment_generation()};
}

bool is_own_processor(const std::string& host) {
    if (processes.own_processor == nullptr) return false;
    const OwnProcessorFile& own = own_processor_file();
    struct stat info;
    return own.present && ::stat(host.c_str(), &info) == 0 && info.st_dev == own.device &&
           info.st_ino == own.inode;
}

const sigset_t& signals_not_default() {
    ChangedSignals& changed = processes.changed_signals;
    if (!changed.known) {
        sigemptyset(&changed.set);
        for (int s = 1; s < NSIG; ++s) {
            struct sigaction action;
            if (::sigaction(s, nullptr, &action) == 0 && action.sa_handler != SIG_DFL)
                sigaddset(&changed.set, s);
        }
        changed.known = true;
    }
    return changed.set;
}

// True when a start of `host` with these arguments and environment clearly fits the host's
// limit on their size (Linux: each string under 32 pages, all of them and their pointers under a
// quarter of the stack limit, at least 32 pages, at most 6 MiB). Near the limit only a real start
// tells, and the file is started.
bool clearly_startable(const std::string& host, const std::vector<std::string>& arguments,
                       char* const* envp) {
    constexpr std::size_t longest_string = 32 * 4096;
    std::size_t limit = 6u << 20;
    struct rlimit stack;
    if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY &&
        stack.rlim_cur / 4 < limit)
        limit = static_cast<std::size_t>(stack.rlim_cur / 4);
    if (limit < longest_string) limit = longest_string;
    std::size_t total = host.size() + 1;
    std::size_t strings = arguments.size();
    for (const std::string& a : arguments) {
        if (a.size() + 1 >= longest_string) return false;
        total += a.size() + 1;
    }
    for (char* const* e = envp; *e != nullptr; ++e, ++strings) {
        const std::size_t length = std::strlen(*e) + 1;
        if (length >= longest_string) return false;
        total += length;
    }
    return total + (strings + 1) * sizeof(char*) + 4 * 4096 < limit;
}

// Closes what a program start would close: every descriptor above the standard ones that is
// marked close-on-exec.
void close_as_a_start_would() {
    const int dir = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    std::vector<int> open_descriptors;
    alignas(struct dirent64) char block[4096];
    for (ssize_t n; (n = ::getdents64(dir, block, sizeof block)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(block + at);
            at += entry->d_reclen;
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && fd > 2 && fd != dir)
                open_descriptors.push_back(static_cast<int>(fd));
        }
    }
    ::close(dir);
    for (int fd : open_descriptors) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) != 0) ::close(fd);
    }
}

// In the child: the process made what a start of the command processor's file would have
// made it, then its main run; never returns.
[[noreturn]] void run_own_processor(const std::string& host, std::vector<std::string>& arguments,
                                    HostEnvironment& environment, sigset_t reset) {
    const ProcessorMain run = processes.own_processor;
    // Every record of this layer as the program finds it when it is loaded: what they hold that
    // the parent uses too (its streams) they forget without touching it.
    reset_state(StateScope::platform);
    close_as_a_start_would();
    std::set_new_handler(nullptr);
    environ = const_cast<char**>(environment.envp());
    set_self_path(host);
    struct sigaction default_action;
    std::memset(&default_action, 0, sizeof default_action);
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&reset, s) == 1) ::sigaction(s, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<char*> argv = pointers_of(arguments);
    int status = 0;
    try {
        status = run(static_cast<int>(argv.size() - 1), argv.data());
    } catch (...) {
        std::terminate(); // as the program would end, its exception named
    }
    std::fflush(nullptr);
    ::_exit(status & 0xff);
}

// Starts the command processor linked into this program in a child of its own; -1 with the
// reason.
pid_t start_own_processor(const std::string& host, std::vector<std::string>& arguments,
                          bool foreground_job) {
    if (arguments.empty()) arguments.push_back(host);
    HostEnvironment environment;
    // What the file's start would refuse is refused by starting it.
    if (!clearly_startable(host, arguments, environment.envp()))
        return start(host, arguments, nullptr, foreground_job);
    kbd_restore_mode();
    std::fflush(nullptr);
    // No handler of this process runs in the child before its dispositions are the defaults.
    sigset_t all, old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);
    // Known in this process, once: each child resets only what is not the default.
    const sigset_t reset = signals_not_default();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (foreground_job) {
            // A group of its own, the terminal's foreground group (SIGTTOU is blocked here).
            ::setpgid(0, 0);
            ::tcsetpgrp(0, ::getpid());
        }
        run_own_processor(host, arguments, environment, reset);
    }
    const int error = errno;
    if (pid > 0 && foreground_job) {
        // The same from this side, so that neither waits for the other; the terminal only if
        // the child has not already handed it on.
        ::setpgid(pid, pid);
        if (::tcgetpgrp(0) == ::getpgrp()) give_terminal_to(pid);
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    if (pid < 0) {
        set_last_error(api_from_errno(error));
        return -1;
    }
    return pid;
}

// True when the platform records are what a start of the command processor finds: the
// environment, the drives, the code pages and the host encoding. Compared again after any of
// them changed.
bool state_as_a_start_finds_it() {
    StartStateCheck& check = processes.start_state;
    const unsigned long environment = environment_generation();
    const unsigned long directories = directories_generation();
    const ULONG code_page = process_code_page();
    if (check.known && check.environment == environment && check.directories == directories &&
        check.code_page == code_page)
        return check.same;
    check.same = drives_as_a_start_finds_them() && code_pages_as_a_start_finds_them() &&
                 host_encoding_as_a_start_finds_it() && environment_as_a_start_finds_it();
    // The comparisons read what they compare without changing it, but count again anyway.
    check.environment = environment_generation();
    check.directories = directories_generation();
    check.code_page = process_code_page();
    check.known = true;
    return check.same;
}

// The line of a command processor start (its arguments in host form) prepared for a start here,
// in its place.
void prepare_own_line(std::vector<std::string>& arguments, ProgramStart& prepared) {
    std::vector<char*> argv = pointers_of(arguments);
    kbd_restore_mode();
    std::fflush(nullptr);
    processes.own_line_starter(static_cast<int>(argv.size() - 1), argv.data(), prepared);
}

// What the child of start_prepared does, all of it made ready before: it shares this process's
// memory until it runs the program, so it only makes system calls.
struct PreparedChild {
    const char* path;
    char* const* argv;
    char* const* sh_argv; // for a file the kernel does not run: /bin/sh with the file
    char* const* envp;
    const FdMove* moves;
    std::size_t move_count;
    const int* reset; // the signals to put back to their default
    std::size_t reset_count;
    bool foreground_job;
    int error; // written by the child when it could not run the program
};

// Not instrumented by the address sanitizer: it runs on a stack of its own inside this
// process's stack and never returns, so the marks the sanitizer would leave on that memory would
// outlive it.
__attribute__((no_sanitize_address)) int run_prepared_child(void* data) {
    auto* child = static_cast<PreparedChild*>(data);
    if (child->foreground_job) {
        // A group of its own, the terminal's foreground group (every signal is blocked here).
        if (::setpgid(0, 0) != 0 || ::tcsetpgrp(0, ::getpid()) != 0) {
            child->error = errno;
            ::_exit(127);
        }
    }
    for (std::size_t i = 0; i < child->move_count; ++i) {
        const FdMove& move = child->moves[i];
        // A descriptor moved onto itself stays open in the program, as a move does.
        const int done = move.source == move.target ? ::fcntl(move.source, F_SETFD, 0)
                                                    : ::dup2(move.source, move.target);
        if (done < 0) {
            child->error = errno;
            ::_exit(127);
        }
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (std::size_t i = 0; i < child->reset_count; ++i)
        ::sigaction(child->reset[i], &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(child->path, child->argv, child->envp);
    int error = errno;
    if (error == ENOEXEC) {
        // As the command processor's start of such a file reports it when /bin/sh fails too.
        ::execve("/bin/sh", child->sh_argv, child->envp);
        error = ENOEXEC;
    }
    child->error = error;
    ::_exit(127);
}

// Starts the program the command processor would have become, as its child would have started
// it: the default disposition for every signal (only those that are not at it are set), an empty
// mask, the descriptor moves, the environment in the order the processor passes it on, a file
// the kernel does not run run by /bin/sh. The child shares this process's memory until the
// program runs, as posix_spawn's does. -1 with the reason (`failure`, an errno value).
pid_t start_prepared(ProgramStart& prepared, bool foreground_job, int& failure) {
    HostEnvironment environment;
    std::vector<char*> envp = entries_as_a_start_passes_them_on(environment);
    std::vector<char*> argv = pointers_of(prepared.arguments);
    std::vector<char*> sh_argv{const_cast<char*>("sh"), prepared.path.data()};
    sh_argv.insert(sh_argv.end(), argv.begin() + (argv.size() > 1 ? 1 : 0), argv.end());
    const sigset_t& not_default = signals_not_default();
    int reset[NSIG];
    std::size_t reset_count = 0;
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP && sigismember(&not_default, s) == 1)
            reset[reset_count++] = s;
    PreparedChild child{prepared.path.c_str(), argv.data(),          sh_argv.data(),
                        envp.data(),           prepared.moves.data(), prepared.moves.size(),
                        reset,                 reset_count,           foreground_job,
                        0};
    kbd_restore_mode();
    std::fflush(nullptr);
    // No handler of this process runs in the child, which shares its memory.
    sigset_t all, old;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old);
    alignas(64) char stack[32 * 1024];
    const pid_t pid = ::clone(run_prepared_child, stack + sizeof stack,
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &child);
    const int error = pid < 0 ? errno : child.error;
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    if (pid > 0 && error != 0) {
        // It ended without running the program: gone before anyone else sees it.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (error != 0) {
        failure = error;
        set_last_errno(error);
        return -1;
    }
    return pid;
}

// Starts the program and waits for it; with a job line while job control is on, as a foreground
// job (jobs.h).
int spawn_and_wait(const char* program, const char* const* argv, bool convert,
                   const char* job_line = nullptr) {
    std::string host;
    bool own = !convert && own_processor_again(program, host);
    if (!own) {
        APIRET rc = program_host_path(program, host);
        if (rc != NO_ERROR) {
            set_last_error(rc);
            return -1;
        }
        own = !convert && is_own_processor(host);
        if (own) remember_own_processor(program, host);
    }
    std::vector<std::string> arguments = host_arguments(argv, convert);
    const bool job = job_line != nullptr && job_control_active();
    ProgramStart prepared;
    if (own && processes.own_line_starter != nullptr && state_as_a_start_finds_it() &&
        clearly_startable(host, arguments, HostEnvironment().envp()))
        prepare_own_line(arguments, prepared);
    if (prepared.outcome == ProgramStart::Outcome::done) {
        // The processor's child would have ended so, having said why.
        note_child_end(prepared.status << 8);
        return prepared.status & 0xff;
    }
    ForegroundStart before;
    if (job) {
        kbd_restore_mode();
        before = begin_foreground_job();
    }
    pid_t pid;
    if (prepared.outcome == ProgramStart::Outcome::start) {
        int failure = 0;
        pid = start_prepared(prepared, job, failure);
        if (pid >= 0)
            for (int fd : prepared.opened)
                ::close(fd);
        if (pid < 0) {
            // What the processor's child says when it cannot become the program.
            if (job) hold_terminal();
            const int status = prepared.failed(failure);
            for (int fd : prepared.opened)
                ::close(fd);
            note_child_end(status << 8);
            return status;
        }
    } else {
        pid = own ? start_own_processor(host, arguments, job)
                  : start(host, arguments, nullptr, job);
    }
    if (pid < 0) return -1;
    return job ? wait_for_foreground_job(pid, job_line, before) : wait_for(pid);
}

// The command processor of a pipe: COMSPEC, which start-up sets to the one every line runs, and
// nothing else when that one cannot be run (the reason is the result), so that a pipe never runs
// another cmd.exe found along PATH (an installed one beside a built shell); cmd.exe along PATH
// only where COMSPEC is not set.
APIRET command_processor(std::string& host) {
    const char* comspec = sys_getenv("COMSPEC");
    if (comspec == nullptr || *comspec == '\0') return program_host_path("cmd.exe", host);
    return program_host_path(comspec, host);
}

} // namespace

void set_own_command_processor(ProcessorMain run) {
    processes.own_processor = run;
}

void set_own_line_starter(OwnLineStarter prepare) {
    processes.own_line_starter = prepare;
}

int sys_spawn(const char* program, const char* const* argv) {
    return spawn_and_wait(program, argv, false);
}

int sys_spawn_job(const char* program, const char* const* argv, const char* line) {
    return spawn_and_wait(program, argv, false, line != nullptr ? line : "");
}

bool is_pipe_child(int pid) {
    for (const PipeChild& child : processes.pipe_children)
        if (child.pid == pid) return true;
    return false;
}

int spawn_host_program(const char* program, const char* const* argv) {
    return spawn_and_wait(program, argv, true);
}

std::FILE* sys_popen(const char* command, const char* mode) {
    if (command == nullptr || mode == nullptr || (mode[0] != 'r' && mode[0] != 'w')) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool reading = mode[0] == 'r';
    std::string host;
    APIRET rc = command_processor(host);
    if (rc != NO_ERROR) {
        set_last_error(rc);
        return nullptr;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        set_last_errno(errno);
        return nullptr;
    }
    int parent_end = reading ? ends[0] : ends[1];
    int child_end = reading ? ends[1] : ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child_end, reading ? 1 : 0);
    const char* argv[] = {"cmd.exe", "/C", command, nullptr};
    std::vector<std::string> arguments = host_arguments(argv, false);
    pid_t pid = start(host, arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(child_end);
    if (pid < 0) {
        ::close(parent_end);
        return nullptr;
    }
    // Text crosses the conversion point unless the mode asks for bytes.
    std::FILE* stream = std::strchr(mode, 'b') == nullptr && transcoding_possible()
                            ? open_text_stream(parent_end, reading ? "r" : "w", true)
                            : ::fdopen(parent_end, reading ? "r" : "w");
    if (stream == nullptr) {
        set_last_errno(errno);
        ::close(parent_end);
        wait_for(pid);
        return nullptr;
    }
    processes.pipe_children.push_back({stream, pid});
    return stream;
}

int sys_pclose(std::FILE* stream) {
    for (std::size_t i = 0; i < processes.pipe_children.size(); ++i) {
        if (processes.pipe_children[i].stream != stream) continue;
        pid_t pid = processes.pipe_children[i].pid;
        processes.pipe_children.erase(processes.pipe_children.begin() +
                                      static_cast<std::ptrdiff_t>(i));
        std::fclose(stream);
        return wait_for(pid);
    }
    return -1;
}

APIRET sys_execvp(const char* program, const char* const* argv) {
    std::string host;
    APIRET rc = program_host_path(program, host);
    if (rc != NO_ERROR) return rc;
    std::vector<std::string> arguments = host_arguments(argv, true);
    std::vector<char*> host_argv = pointers_of(arguments);
    if (host_argv.size() == 1) host_argv.insert(host_argv.begin(), host.data());
    HostEnvironment environment;
    kbd_restore_mode();
    std::fflush(nullptr);

    // Default dispositions and an empty mask for the new program; put back if the start fails.
    struct sigaction saved[NSIG];
    bool changed[NSIG] = {};
    struct sigaction default_action;
    std::memset(&default_action, 0, sizeof default_action);
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    for (int s = 1; s < NSIG; ++s) {
        if (s == SIGKILL || s == SIGSTOP) continue;
        if (::sigaction(s, nullptr, &saved[s]) != 0) continue;
        if (saved[s].sa_handler == SIG_IGN)
            changed[s] = ::sigaction(s, &default_action, nullptr) == 0;
    }
    sigset_t none, old_mask;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, &old_mask);

    ::execve(host.c_str(), host_argv.data(), environment.envp());
    int error = errno;
    if (error == ENOEXEC) {
        std::vector<char*> shell_argv{const_cast<char*>("sh"), host.data()};
        for (std::size_t i = 1; host_argv[i] != nullptr; ++i)
            shell_argv.push_back(host_argv[i]);
        shell_argv.push_back(nullptr);
        ::execve("/bin/sh", shell_argv.data(), environment.envp());
    }
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    for (int s = 1; s < NSIG; ++s)
        if (changed[s]) ::sigaction(s, &saved[s], nullptr);
    return api_from_errno(error);
}

void note_child_end(int status) {
    processes.child_end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    processes.child_end.core_dumped = WIFSIGNALED(status) && WCOREDUMP(status);
}

const char* child_signal_report() {
    ChildEnd& end = processes.child_end;
    if (end.signal == 0 || end.signal == SIGINT || end.signal == SIGPIPE) return nullptr;
    const char* description = ::strsignal(end.signal);
    end.report = description != nullptr ? description : "Killed by a signal";
    if (end.core_dumped) end.report += " (core dumped)";
    return end.report.c_str();
}

void forget_child_end() {
    processes.child_end = ChildEnd();
}

void ignore_job_control_signals() {
    for (int s : {SIGTSTP, SIGTTIN, SIGTTOU, SIGQUIT, SIGPIPE}) {
        ::signal(s, SIG_IGN);
        note_signal_disposition(s);
    }
}

void note_signal_disposition(int signal) {
    ChangedSignals& changed = processes.changed_signals;
    if (changed.known) sigaddset(&changed.set, signal);
}

void install_signal_handler(int signal, void (*handler)(int), int flags) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal, &action, nullptr);
    note_signal_disposition(signal);
}

void forget_signal_dispositions() {
    processes.changed_signals.known = false;
}

} // namespace vosku
