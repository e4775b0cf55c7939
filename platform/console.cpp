// The console: terminal test, window size, how rows re-wrap, and the terminal's foreground group.
#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/state_registry.h"
#include "platform/text_streams.h"

namespace vosku {

namespace {

// The file's record. The shell's own group once take_terminal has made it the foreground group,
// and the group that held the terminal before; both 0 until then (read by the handlers of fatal
// signals).
struct TerminalGroups {
    bool tried = false; // take_terminal has run
    volatile pid_t own_group = 0;
    volatile pid_t previous_group = 0;
};
TerminalGroups groups;

void reset_terminal_groups() {
    groups.tried = false;
    groups.own_group = 0;
    groups.previous_group = 0;
}

const StateRecord groups_record("platform/console", StateScope::platform, reset_terminal_groups);

// tcsetpgrp with SIGTTOU blocked, so that a process outside the foreground group may call it.
bool set_foreground(pid_t group) {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &block, &old);
    bool done = ::tcsetpgrp(0, group) == 0;
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    return done;
}

// Stops the shell's group until a job-control shell brings it to the foreground; the number of
// tries is bounded, since the stop signal is discarded for an orphaned group.
bool wait_for_foreground() {
    for (int tries = 0;; ++tries) {
        pid_t foreground = ::tcgetpgrp(0);
        if (foreground < 0) return false;
        if (foreground == ::getpgrp()) return true;
        if (tries == 3) return false;
        struct sigaction stop {
        }, saved{};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        ::sigaction(SIGTTIN, &stop, &saved);
        ::kill(0, SIGTTIN);
        ::sigaction(SIGTTIN, &saved, nullptr);
    }
}

} // namespace

bool sys_isatty(std::FILE* stream) {
    if (stream == nullptr) return false;
    int fd = sys_fileno(stream);
    return fd >= 0 && ::isatty(fd) == 1;
}

bool console_size(std::FILE* stream, int* columns, int* lines) {
    if (stream == nullptr) stream = stdout;
    int fd = sys_fileno(stream);
    if (fd < 0 || ::isatty(fd) != 1) return false;
    struct winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
    if (size.ws_col == 0 || size.ws_row == 0) return false;
    if (columns != nullptr) *columns = size.ws_col;
    if (lines != nullptr) *lines = size.ws_row;
    return true;
}

bool console_rewraps_rows() {
    // Inside tmux the terminal the shell writes to is tmux's, which re-wraps.
    if (std::getenv("TMUX") != nullptr) return true;
    if (std::getenv("XTERM_VERSION") != nullptr) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "linux") != 0;
}

bool take_terminal() {
    if (groups.tried) return groups.own_group != 0;
    groups.tried = true;
    if (::isatty(0) != 1 || !wait_for_foreground()) return false;
    pid_t before = ::getpgrp();
    if (before != ::getpid() && ::setpgid(0, 0) != 0) return false;
    if (!set_foreground(::getpid())) {
        ::setpgid(0, before);
        return false;
    }
    groups.previous_group = before;
    groups.own_group = ::getpid();
    kbd_restore_at_exit();
    return true;
}

bool hold_terminal() {
    const pid_t own_group = groups.own_group;
    if (own_group == 0) return true;
    pid_t foreground = ::tcgetpgrp(0);
    if (foreground == own_group) return true;
    if (foreground < 0) return false;
    // A group without processes left: the program that took the terminal has ended.
    if ((foreground == 0 || (::kill(-foreground, 0) != 0 && errno == ESRCH)) &&
        set_foreground(own_group))
        return true;
    return false;
}

bool own_terminal_group() {
    return groups.own_group != 0;
}

bool give_terminal_to(int group) {
    return groups.own_group != 0 && set_foreground(group);
}

bool reclaim_terminal() {
    if (groups.own_group == 0) return true;
    return ::tcgetpgrp(0) == groups.own_group || set_foreground(groups.own_group);
}

void give_back_terminal() {
    const pid_t own_group = groups.own_group, previous_group = groups.previous_group;
    if (own_group == 0 || previous_group == own_group) return;
    int saved_errno = errno;
    if (::tcgetpgrp(0) == own_group) set_foreground(previous_group);
    errno = saved_errno;
}

} // namespace vosku
