// Running programs for cmd.exe: pipelines of children with redirected descriptors, background
// and detached starts, the overlay start, waiting, and the few host facts cmd.exe asks for.
#include "platform/pipeline.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/state_registry.h"

namespace vosku {

namespace {

// The file's record.
struct Pipelines {
    int last_error = 0;
    // The program's file, in a forked child that runs it linked in; empty: /proc/self/exe.
    std::string self_override;
    int stage_signal = 0; // the signal that ended the last stage waited for (0: it exited)
};
Pipelines pipelines;

void reset_pipelines() {
    pipelines = Pipelines();
}

const StateRecord pipelines_record("platform/pipeline", StateScope::platform, reset_pipelines);

int fail() {
    pipelines.last_error = errno;
    return -1;
}

// Signals a child starts with: the defaults, whatever this process or its parent set.
void reset_child_signals(bool ignore_interrupts) {
    static const int defaults[] = {SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGTERM, SIGHUP};
    for (int sig : defaults)
        std::signal(sig, SIG_DFL);
    std::signal(SIGINT, ignore_interrupts ? SIG_IGN : SIG_DFL);
    std::signal(SIGQUIT, ignore_interrupts ? SIG_IGN : SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void write_error(const char* name, int error) {
    std::string text = std::string(name ? name : "") + ": " + std::strerror(error) + "\n";
    ssize_t ignored = write(2, text.data(), text.size());
    (void)ignored;
}

void exec_or_sh(const char* path, char* const* argv, char* const* envp) {
    execve(path, argv, envp);
    if (errno != ENOEXEC) return;
    // No "#!" line: a shell script, as execvp runs it.
    std::vector<char*> sh_argv;
    sh_argv.push_back(const_cast<char*>("sh"));
    sh_argv.push_back(const_cast<char*>(path));
    if (argv && argv[0])
        for (char* const* a = argv + 1; *a; ++a)
            sh_argv.push_back(*a);
    sh_argv.push_back(nullptr);
    execve("/bin/sh", sh_argv.data(), envp);
    errno = ENOEXEC;
}

// In a freshly forked child: plumbing, then the program or the body. Never returns.
[[noreturn]] void run_child(const ProgramStage& stage, int in_fd, int out_fd,
                            const std::vector<int>& pipe_fds,
                            const std::vector<int>& close_in_children, bool ignore_interrupts) {
    reset_child_signals(ignore_interrupts);
    if (in_fd >= 0 && in_fd != 0) dup2(in_fd, 0);
    if (out_fd >= 0 && out_fd != 1) dup2(out_fd, 1);
    for (const FdMove& m : stage.moves) {
        if (dup2(m.source, m.target) < 0) {
            write_error("cmd.exe", errno);
            _exit(1);
        }
    }
    for (int fd : pipe_fds)
        if (fd > 2) close(fd);
    for (int fd : close_in_children)
        if (fd > 2) close(fd);
    if (stage.path) {
        exec_or_sh(stage.path, stage.argv, stage.envp);
        int error = errno;
        write_error(stage.argv && stage.argv[0] ? stage.argv[0] : stage.path, error);
        _exit(error == ENOENT ? 127 : 126);
    }
    int status = stage.body ? stage.body() : 0;
    std::fflush(nullptr);
    _exit(status & 0xff);
}

int decode_status(int status) {
    pipelines.stage_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// Waits for pid; a stopped child is continued (there is no job control here).
int wait_for(pid_t pid) {
    int status = 0;
    for (;;) {
        pid_t got = waitpid(pid, &status, WUNTRACED);
        if (got < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (WIFSTOPPED(status)) {
            kill(pid, SIGCONT);
            continue;
        }
        return decode_status(status);
    }
}

} // namespace

int open_redirect(const char* host_path, RedirectOpen mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case RedirectOpen::read:
        flags |= O_RDONLY;
        break;
    case RedirectOpen::write:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case RedirectOpen::append:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    }
    int fd = open(host_path, flags, 0666);
    return fd < 0 ? fail() : fd;
}

void close_descriptor(int fd) {
    if (fd >= 0) close(fd);
}

int last_error() {
    return pipelines.last_error;
}

const char* error_text(int error) {
    return std::strerror(error);
}

void ensure_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) continue;
        int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}

int save_descriptor(int fd) {
    int saved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    return saved < 0 ? fail() : saved;
}

bool move_descriptor(int source, int target) {
    if (source == target) return true;
    if (dup2(source, target) < 0) return fail(), false;
    return true;
}

void restore_descriptor(int saved, int fd) {
    if (saved < 0) {
        close(fd);
        return;
    }
    dup2(saved, fd);
    close(saved);
}

int run_pipeline(std::vector<ProgramStage>& stages, const std::vector<int>& close_in_children) {
    if (stages.empty()) return 0;
    std::fflush(nullptr);
    std::vector<int> pipe_fds;
    pipe_fds.reserve(2 * stages.size());
    for (std::size_t i = 0; i + 1 < stages.size(); ++i) {
        int p[2];
        if (pipe2(p, O_CLOEXEC) < 0) {
            int error = errno;
            for (int fd : pipe_fds)
                close(fd);
            write_error("cmd.exe", error);
            return 1;
        }
        pipe_fds.push_back(p[0]);
        pipe_fds.push_back(p[1]);
    }

    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    std::vector<pid_t> pids(stages.size(), -1);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        int in_fd = i > 0 ? pipe_fds[2 * (i - 1)] : -1;
        int out_fd = i + 1 < stages.size() ? pipe_fds[2 * i + 1] : -1;
        pid_t pid = fork();
        if (pid == 0) {
            sigaction(SIGINT, &old_int, nullptr);
            sigaction(SIGQUIT, &old_quit, nullptr);
            run_child(stages[i], in_fd, out_fd, pipe_fds, close_in_children, false);
        }
        if (pid < 0) write_error("cmd.exe", errno);
        pids[i] = pid;
        // The parent's copies of this stage's pipe ends are no longer needed.
        if (in_fd >= 0) close(in_fd);
        if (out_fd >= 0) close(out_fd);
    }

    int status = 1;
    for (std::size_t i = 0; i < pids.size(); ++i) {
        if (pids[i] < 0) {
            status = 1;
            continue;
        }
        status = wait_for(pids[i]);
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

int last_stage_signal() {
    return pipelines.stage_signal;
}

void end_by_signal(int signal) {
    std::fflush(nullptr);
    struct rlimit no_core {};
    setrlimit(RLIMIT_CORE, &no_core);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit((128 + signal) & 0xff);
}

long start_background(const ProgramStage& stage, Background how,
                      const std::vector<int>& close_in_children) {
    std::fflush(nullptr);
    int null_in = -1, null_out = -1;
    if (how == Background::detached) {
        null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        null_out = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    // A job-control shell made this process the leader of the terminal's foreground group for
    // its line: what runs in the background gets a group of its own, not in the foreground, so
    // that reading the terminal stops it instead of taking the keys the shell reads next.
    const bool own_group = how == Background::shared && getpgrp() == getpid() && isatty(0) == 1 &&
                           tcgetpgrp(0) == getpgrp();
    pid_t pid = fork();
    if (pid == 0) {
        if (own_group) setpgid(0, 0);
        if (how == Background::detached) {
            setsid();
            if (null_in >= 0) dup2(null_in, 0);
            if (null_out >= 0) {
                dup2(null_out, 1);
                dup2(null_out, 2);
            }
        }
        std::vector<int> extra = close_in_children;
        extra.push_back(null_in);
        extra.push_back(null_out);
        // In a group of its own Ctrl-C cannot reach it until it is brought to the foreground,
        // where it should end it.
        run_child(stage, -1, -1, {}, extra, how == Background::shared && !own_group);
    }
    if (pid > 0 && own_group) setpgid(pid, pid);
    int error = errno;
    close_descriptor(null_in);
    close_descriptor(null_out);
    if (pid < 0) {
        pipelines.last_error = error;
        return -1;
    }
    return pid;
}

void exec_program(const char* path, char* const* argv, char* const* envp) {
    std::fflush(nullptr);
    exec_or_sh(path, argv, envp);
    pipelines.last_error = errno;
}

void set_self_path(const std::string& host_path) {
    pipelines.self_override = host_path;
}

std::string self_path() {
    if (!pipelines.self_override.empty()) {
        // As the system names a running program's file: every link resolved.
        char* resolved = ::realpath(pipelines.self_override.c_str(), nullptr);
        if (resolved == nullptr) return pipelines.self_override;
        std::string path = resolved;
        std::free(resolved);
        return path;
    }
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

void host_system(std::string& name, std::string& release) {
    struct utsname u;
    if (uname(&u) != 0) {
        name.clear();
        release.clear();
        return;
    }
    name = u.sysname;
    release = u.release;
}

std::string host_node_name() {
    struct utsname u;
    if (uname(&u) != 0) return {};
    return u.nodename;
}

HostFileKind host_file_kind(const char* host_path) {
    struct stat st;
    if (stat(host_path, &st) != 0) return HostFileKind::missing;
    if (S_ISDIR(st.st_mode)) return HostFileKind::directory;
    if (!S_ISREG(st.st_mode)) return HostFileKind::other;
    return access(host_path, X_OK) == 0 ? HostFileKind::executable : HostFileKind::regular;
}

bool read_host_file(const char* host_path, std::string& out, std::size_t limit) {
    out.clear();
    int fd = open(host_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(), false;
    char buffer[65536];
    while (out.size() < limit) {
        std::size_t want = std::min(sizeof buffer, limit - out.size());
        ssize_t n = read(fd, buffer, want);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            fail();
            close(fd);
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

int open_scratch_file() {
    char name[] = "/tmp/cmdexe-XXXXXX";
    const int fd = ::mkostemp(name, O_CLOEXEC);
    if (fd < 0) return fail(), -1;
    ::unlink(name);
    return fd;
}

bool copy_stream(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(), false;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return fail(), false;
            }
            done += w;
        }
    }
}

bool read_scratch_file(int fd, std::string& out) {
    out.clear();
    if (::lseek(fd, 0, SEEK_SET) != 0) return fail(), false;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(), false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace vosku
