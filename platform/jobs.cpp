// Job control of the interactive shell: the job table, the foreground wait, background programs
// taken in as jobs, and continuing stopped jobs.
#include "platform/jobs.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/state_registry.h"

namespace vosku {
namespace {

struct Job {
    JobInfo info;
    bool owed = false;          // a stop or an end not yet shown
    bool announce = false;      // started in the background, number and process id not shown
    bool in_foreground = false; // it stopped while it was the foreground line
    bool has_modes = false;     // the terminal's modes when it stopped
    struct termios modes {};
};

// The terminal's modes while the shell waits for a foreground job, to be put back when the job
// stops or is ended by a signal (it may have left the terminal in a mode of its own).
struct SavedModes {
    bool valid = false;
    struct termios modes {};
};

// The file's record.
struct JobTable {
    bool active = false;
    SavedModes shell_modes; // taken before the foreground job started
    std::vector<Job> jobs;   // in number order
    std::vector<int> recent; // job numbers, the current job last
};
JobTable table;

void reset_jobs() {
    table = JobTable();
}

std::string describe_jobs() {
    std::string out = table.active ? "active" : "off";
    for (const Job& job : table.jobs)
        out += " " + std::to_string(job.info.number);
    return out;
}

const StateRecord jobs_record("platform/jobs", StateScope::platform, reset_jobs, describe_jobs);

Job* job_of_pid(pid_t pid) {
    for (Job& job : table.jobs)
        if (job.info.pid == pid) return &job;
    return nullptr;
}

Job* job_numbered(int number) {
    if (number == 0) {
        if (table.recent.empty()) return nullptr;
        number = table.recent.back();
    }
    for (Job& job : table.jobs)
        if (job.info.number == number) return &job;
    return nullptr;
}

// Makes the job the current one.
void make_current(int number) {
    std::erase(table.recent, number);
    table.recent.push_back(number);
}

void forget_job(int number) {
    std::erase(table.recent, number);
    std::erase_if(table.jobs, [number](const Job& j) { return j.info.number == number; });
}

Job& add_job(pid_t pid, std::string line) {
    const int number = table.jobs.empty() ? 1 : table.jobs.back().info.number + 1;
    Job job;
    job.info.number = number;
    job.info.pid = pid;
    const pid_t group = ::getpgid(pid);
    job.info.group = group > 0 ? group : pid;
    job.info.line = std::move(line);
    table.jobs.push_back(std::move(job));
    make_current(number);
    return table.jobs.back();
}

int status_of(int wait_status) {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
    return 1;
}

// The state a wait reported, taken into the job.
void take_state(Job& job, int wait_status) {
    if (WIFSTOPPED(wait_status)) {
        job.info.state = JobState::stopped;
        job.info.stop_signal = WSTOPSIG(wait_status);
        job.owed = true;
        make_current(job.info.number);
    } else if (WIFCONTINUED(wait_status)) {
        job.info.state = JobState::running;
        job.owed = false;
    } else {
        job.info.state = JobState::done;
        job.info.status = status_of(wait_status);
        job.owed = true;
    }
}

// The line without blanks at its ends and, for a background statement, its "&".
std::string job_text(const char* line, bool background) {
    std::string text = line != nullptr ? line : "";
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    if (background && !text.empty() && text.back() == '&' &&
        (text.size() < 2 || text[text.size() - 2] != '&')) {
        text.pop_back();
        while (!text.empty() && blank(text.back()))
            text.pop_back();
    }
    std::size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    return text.substr(first);
}

// The statements of a typed line that a single "&" puts in the background ("a & b &": "a" and
// "b"), read as the command processor reads the line: not in double quotes, not after "^", not
// the "&" of "&&", "&;" or ">&".
std::vector<std::string> background_statements(const char* line) {
    std::vector<std::string> found;
    if (line == nullptr) return found;
    const char* start = line;
    bool quoted = false;
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == '"') quoted = !quoted;
        if (quoted) continue;
        if (*p == '^' && p[1] != '\0') {
            ++p;
        } else if (*p == '&' && p > line && p[-1] == '>') {
            continue;
        } else if (*p == '&') {
            const char* after = p + 1;
            if (*after == '&') {
                p = after;
                start = p + 1;
                continue;
            }
            while (*after == ' ' || *after == '\t')
                ++after;
            if (*after != ';') found.push_back(job_text(std::string(start, p).c_str(), false));
            start = *after == ';' ? after + 1 : p + 1;
        } else if (*p == '|') {
            start = p + 1;
        }
    }
    return found;
}

// A process's arguments joined by blanks, as the system shows them.
std::string command_line_of(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char block[512];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0 && text.size() < 4096;)
        text.append(block, static_cast<std::size_t>(n));
    ::close(fd);
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// The process ids of the shell's children, zombies included (every thread's list).
std::vector<int> shell_children() {
    std::vector<int> children;
    const std::string tasks = "/proc/" + std::to_string(::getpid()) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (dir == nullptr) return children;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string path = tasks + "/" + entry->d_name + "/children";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        std::string text;
        char block[1024];
        for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
            text.append(block, static_cast<std::size_t>(n));
        ::close(fd);
        long value = 0;
        bool digits = false;
        for (char c : text) {
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                digits = true;
            } else if (digits) {
                children.push_back(static_cast<int>(value));
                value = 0;
                digits = false;
            }
        }
        if (digits) children.push_back(static_cast<int>(value));
    }
    ::closedir(dir);
    return children;
}

// Takes in as running jobs the children that appeared while the line ran: programs it started in
// the background that the system has handed to the shell. Those in a session of their own
// (DETACH) or in the shell's own group are no jobs; they are waited for when they end.
void adopt_children(const char* line, const std::vector<int>& before) {
    std::vector<pid_t> found;
    for (int pid : shell_children()) {
        if (std::find(before.begin(), before.end(), pid) != before.end()) continue;
        if (job_of_pid(pid) != nullptr || is_pipe_child(pid)) continue;
        if (::getsid(pid) != ::getsid(0)) continue;
        if (::getpgid(pid) == ::getpgrp()) continue;
        found.push_back(pid);
    }
    std::sort(found.begin(), found.end()); // in the order they started
    const std::vector<std::string> statements = background_statements(line);
    for (std::size_t i = 0; i < found.size(); ++i) {
        std::string text = statements.size() == found.size() ? statements[i]
                           : found.size() == 1               ? job_text(line, true)
                                                             : command_line_of(found[i]);
        if (text.empty()) text = job_text(line, true);
        add_job(found[i], std::move(text)).announce = true;
    }
}

SavedModes terminal_modes() {
    SavedModes saved;
    saved.valid = ::tcgetattr(0, &saved.modes) == 0;
    return saved;
}

void set_modes(const struct termios& modes) {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &block, &old);
    ::tcsetattr(0, TCSADRAIN, &modes);
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Waits for the job's process until it ends or stops; the terminal is the shell's again after.
int wait_in_foreground(pid_t pid, const char* line, const SavedModes& shell_modes) {
    int wait_status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &wait_status, WUNTRACED);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            reclaim_terminal();
            return -1;
        }
    }
    Job* job = job_of_pid(pid);
    if (WIFSTOPPED(wait_status)) {
        struct termios modes {};
        const bool has_modes = ::tcgetattr(0, &modes) == 0;
        reclaim_terminal();
        if (shell_modes.valid) set_modes(shell_modes.modes);
        if (job == nullptr) job = &add_job(pid, job_text(line, false));
        take_state(*job, wait_status);
        job->in_foreground = true;
        job->has_modes = has_modes;
        job->modes = modes;
        return 128 + job->info.stop_signal;
    }
    reclaim_terminal();
    note_child_end(wait_status);
    if (WIFSIGNALED(wait_status) && shell_modes.valid) set_modes(shell_modes.modes);
    if (job != nullptr) forget_job(job->info.number);
    const int status = status_of(wait_status);
    // Ctrl-C reached the job's group alone: what the shell runs around the line (a script, a
    // loop) stops as it would have had the shell got the signal with it, as before.
    if (status == 128 + SIGINT) raise_interrupt();
    return status;
}

} // namespace

bool start_job_control() {
    if (table.active) return true;
    if (!own_terminal_group()) return false;
    // Without it jobs still work; only what START leaves behind is not seen to end.
    (void)::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    table.active = true;
    return true;
}

bool job_control_active() {
    return table.active;
}

ForegroundStart begin_foreground_job() {
    table.shell_modes = terminal_modes();
    return ForegroundStart{shell_children()};
}

int wait_for_foreground_job(int pid, const char* line, const ForegroundStart& start) {
    const int status = wait_in_foreground(pid, line, table.shell_modes);
    adopt_children(line, start.children);
    return status;
}

void poll_jobs() {
    if (!table.active) return;
    for (Job& job : table.jobs) {
        // Each report in turn: a continue, then the end, say.
        while (job.info.state != JobState::done) {
            int wait_status = 0;
            const pid_t done =
                ::waitpid(job.info.pid, &wait_status, WNOHANG | WUNTRACED | WCONTINUED);
            if (done == job.info.pid) {
                take_state(job, wait_status);
                continue;
            }
            if (done < 0 && errno == EINTR) continue;
            if (done < 0 && errno == ECHILD) {
                // Waited for elsewhere: gone, its status unknown.
                job.info.state = JobState::done;
                job.owed = true;
            }
            break;
        }
    }
    // Programs handed to the shell that are no jobs (left behind by jobs, or detached) are
    // waited for once they end, so that none stays a zombie.
    for (int pid : shell_children()) {
        if (job_of_pid(pid) != nullptr || is_pipe_child(pid)) continue;
        int wait_status = 0;
        ::waitpid(pid, &wait_status, WNOHANG);
    }
}

std::vector<JobInfo> list_jobs() {
    std::vector<JobInfo> out;
    const int current = table.recent.empty() ? 0 : table.recent.back();
    const int previous = table.recent.size() < 2 ? 0 : table.recent[table.recent.size() - 2];
    for (const Job& job : table.jobs) {
        out.push_back(job.info);
        out.back().mark = job.info.number == current ? '+' : job.info.number == previous ? '-' : ' ';
    }
    return out;
}

JobChanges take_job_changes() {
    JobChanges changes;
    const std::vector<JobInfo> marked = list_jobs();
    for (std::size_t i = 0; i < table.jobs.size(); ++i) {
        Job& job = table.jobs[i];
        if (job.announce) changes.started.push_back(marked[i]);
        if (job.owed) {
            changes.changed.push_back(marked[i]);
            if (job.in_foreground && job.info.state == JobState::stopped)
                changes.stopped_in_foreground = true;
        }
        job.announce = job.owed = job.in_foreground = false;
    }
    std::vector<int> ended;
    for (const Job& job : table.jobs)
        if (job.info.state == JobState::done) ended.push_back(job.info.number);
    for (int number : ended)
        forget_job(number);
    return changes;
}

bool find_job(int number, JobInfo& job) {
    const Job* found = job_numbered(number);
    if (found == nullptr || found->info.state == JobState::done) return false;
    for (const JobInfo& info : list_jobs())
        if (info.number == found->info.number) job = info;
    return true;
}

int continue_in_foreground(int number) {
    Job* job = job_numbered(number);
    if (job == nullptr || job->info.state == JobState::done) return -1;
    const pid_t pid = job->info.pid;
    const pid_t group = job->info.group;
    kbd_restore_mode();
    table.shell_modes = terminal_modes();
    if (job->has_modes) set_modes(job->modes);
    job->info.state = JobState::running;
    job->owed = false;
    give_terminal_to(group);
    ::kill(-group, SIGCONT);
    const std::string line = job->info.line;
    return wait_in_foreground(pid, line.c_str(), table.shell_modes);
}

bool continue_in_background(int number) {
    Job* job = job_numbered(number);
    if (job == nullptr || job->info.state == JobState::done) return false;
    if (job->info.state == JobState::stopped) {
        job->info.state = JobState::running;
        job->owed = false;
        make_current(job->info.number);
        ::kill(-job->info.group, SIGCONT);
    }
    return true;
}

int stopped_job_count() {
    int count = 0;
    for (const Job& job : table.jobs)
        if (job.info.state == JobState::stopped) ++count;
    return count;
}

void hang_up_stopped_jobs() {
    for (const Job& job : table.jobs) {
        if (job.info.state != JobState::stopped) continue;
        ::kill(-job.info.group, SIGHUP);
        ::kill(-job.info.group, SIGCONT);
    }
}

} // namespace vosku
