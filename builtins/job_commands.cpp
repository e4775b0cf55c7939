// The built-ins jobs, fg and bg, and the notices of the job table before a prompt. Jobs are named
// by number ("fg 2"): a "%" word is a variable reference in this shell.
#include "builtins/job_commands.h"

#include <csignal>
#include <cstdio>
#include <string>

#include "base/messages.h"
#include "base/str_buffer.h"
#include "platform/jobs.h"
#include "statement/arglist.h"
#include "statement/redirect.h"

namespace vosku {
namespace {

// The state word of a row: "Running", "Stopped", "Done", "Exit 2".
std::string state_text(const JobInfo& job) {
    switch (job.state) {
    case JobState::running:
        return "Running";
    case JobState::stopped:
        if (job.stop_signal == SIGTTIN) return "Stopped (tty input)";
        if (job.stop_signal == SIGTTOU) return "Stopped (tty output)";
        return "Stopped";
    case JobState::done:
        break;
    }
    return job.status == 0 ? "Done" : "Exit " + std::to_string(job.status);
}

// "[1]+ Stopped  sleep 30", with the process id after the mark when asked.
std::string job_row(const JobInfo& job, bool with_pid) {
    std::string row = "[" + std::to_string(job.number) + "]" + job.mark + " ";
    if (with_pid) row += std::to_string(job.pid) + " ";
    return row + state_text(job) + "  " + job.line;
}

// The job a built-in names: its only argument, a number, or the current job without one. False
// with the message given when there is none.
bool named_job(ArgList& args, const char* command, JobInfo& job) {
    if (!job_control_active()) {
        report(msg_no_job_control, command);
        return false;
    }
    if (args.count > 2) {
        report(msg_bad_parameter, command);
        return false;
    }
    int number = 0;
    if (args.count == 2) {
        StrBuffer word;
        copy_argument(args, 1, word, copy_plain);
        const char* p = word.text;
        if (*p == '\0') {
            report(msg_bad_parameter, command, word.text);
            return false;
        }
        for (; *p != '\0'; ++p) {
            if (*p < '0' || *p > '9' || number > 100000) {
                report(msg_bad_parameter, command, word.text);
                return false;
            }
            number = number * 10 + (*p - '0');
        }
        if (number == 0) {
            report(msg_no_such_job, command, word.text);
            return false;
        }
    }
    poll_jobs();
    if (!find_job(number, job)) {
        report(msg_no_such_job, command);
        return false;
    }
    return true;
}

} // namespace

int cmd_jobs(Session&, std::FILE*, ArgList& args) {
    bool with_pids = false;
    for (int i = 1; i < args.count; ++i) {
        StrBuffer word;
        copy_argument(args, i, word, copy_plain);
        if (std::string(word.text) != "-l") {
            report(msg_bad_parameter, "jobs", word.text);
            return 1;
        }
        with_pids = true;
    }
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "jobs");
        return 1;
    }
    poll_jobs();
    for (const JobInfo& job : list_jobs())
        std::fprintf(out, "%s\n", job_row(job, with_pids).c_str());
    // What the list showed is not shown again before the prompt; ended jobs leave the table.
    (void)take_job_changes();
    return 0;
}

int cmd_fg(Session&, std::FILE*, ArgList& args) {
    JobInfo job;
    if (!named_job(args, "fg", job)) return 1;
    std::printf("%s\n", job.line.c_str());
    std::fflush(stdout);
    const int status = continue_in_foreground(job.number);
    return status < 0 ? 1 : status;
}

int cmd_bg(Session&, std::FILE*, ArgList& args) {
    JobInfo job;
    if (!named_job(args, "bg", job)) return 1;
    if (!continue_in_background(job.number)) {
        report(msg_no_such_job, "bg");
        return 1;
    }
    std::printf("[%d]%c %s &\n", job.number, job.mark, job.line.c_str());
    return 0;
}

void report_job_changes() {
    if (!job_control_active()) return;
    poll_jobs();
    const JobChanges changes = take_job_changes();
    if (changes.stopped_in_foreground) std::fputc('\n', stdout);
    for (const JobInfo& job : changes.started)
        std::printf("[%d] %d\n", job.number, job.pid);
    for (const JobInfo& job : changes.changed)
        std::printf("%s\n", job_row(job, false).c_str());
    std::fflush(stdout);
}

} // namespace vosku
