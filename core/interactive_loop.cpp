// The interactive loop: prompt, one command line from the editor, the executor, until exit or
// end of input.
#include "core/interactive_loop.h"

#include "base/messages.h"
#include "base/options.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "builtins/job_commands.h"
#include "core/startup.h"
#include "core/terminal_marks.h"
#include "editor/prompt.h"
#include "editor/shell.h"
#include "exec/executor.h"
#include "platform/interrupt.h"
#include "platform/jobs.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video.h"
#include "session/terminal_kind.h"
#include "shellstate/history.h"
#include "statement/session.h"

#include <cstdio>
#include <memory>
#include <string>
#include <new>

namespace vosku {
namespace {

constexpr const char* maintainer_address = "vosku-maintainers@users.noreply.invalid";

// The status of a program that Ctrl-C ended (128 + SIGINT), as the command processor passes it on.
constexpr int status_killed_by_interrupt = 130;

// Whether the session may end now: with stopped jobs the first `exit` (or end of input) only
// warns, and the next one in a row ends the session.
bool may_end(bool& warned) {
    poll_jobs();
    if (stopped_job_count() > 0 && !warned) {
        report(msg_stopped_jobs);
        warned = true;
        return false;
    }
    return true;
}

// The end of the session with `status`: the ATEXIT command (or the farewell) runs, a
// terminating signal during it ends the shell at once; stopped jobs get SIGHUP and SIGCONT,
// running ones run on. A session that a hangup or SIGTERM ended then ends as that signal ends a
// process.
int end_session(Session& session, int status) {
    const int signal_number = termination_signal();
    begin_ending();
    at_exit(session);
    hang_up_stopped_jobs();
    if (signal_number != 0) end_interactive_by_signal(signal_number);
    return status;
}

} // namespace

int interactive_loop(Session& session) {
    // Closing the window (SIGHUP) or a SIGTERM ends the session as end of input does, so that
    // ATEXIT (the history kept across sessions) still runs.
    end_input_on_termination();
    history_clear();
    std::unique_ptr<Shell> editor(new (std::nothrow) Shell(session, stdout));
    if (!editor || !editor->ok()) {
        report(msg_memory, "vosku");
        return -1;
    }
    bool exit_warned = false; // the last line was an `exit` refused for stopped jobs
    for (;;) {
        // Jobs that started, stopped or ended since the last prompt are told first.
        report_job_changes();
        // The window may have changed size while the last line ran: the prompt's title bar and
        // the editor start from the size it has now.
        session.screen.refresh(session.variables);
        PromptResult prompt;
        expand_prompt(session, prompt, prompt_template(session.variables));
        editor->top_line_free = !prompt.status_line;
        if (shell_options.vio && !plain_terminal(session.variables))
            vio_set_cur_type(editor->overwrite ? -50 : 0, -100, 0, 0);
        HeapString line;
        const bool marks = terminal_marks_on(session.variables);
        const std::string marked = marks ? marked_prompt(prompt.text ? prompt.text.get() : "")
                                         : std::string();
        int n = editor->read_command(marks ? marked.c_str() : prompt.text ? prompt.text.get() : "",
                                     ">", &line);
        // Where the terminal echoed the line, it echoed its end too.
        const bool line_ended = editor->line_end_echoed;
        if (n > 0) {
            if (!line_ended) std::fputc('\n', stdout);
            const char* text = line.get();
            while (is_blank(*text))
                ++text;
            if (*text == 0) {
                session.last_status.record(0);
                continue;
            }
            forget_child_end();
            if (marks) mark_output_start();
            int status = run_line(session, stdin, text);
            session.last_status.record(status);
            // As other shells do: a program a signal ended is named by that signal.
            if (const char* report = child_signal_report()) {
                std::fflush(stdout);
                std::fprintf(stderr, "%s\n", report);
            }
            if (status == status_exit) {
                if (may_end(exit_warned)) return end_session(session, session.exit_status);
                continue;
            }
            exit_warned = false;
            if (termination_signal() != 0) return end_session(session, 0);
            // The terminal echoed "^C" where the program left the cursor: the prompt starts on a
            // line of its own.
            if (status == status_killed_by_interrupt && interrupted()) std::fputc('\n', stdout);
            if (shell_options.cmdlike_crlf) std::fputc('\n', stdout);
            if (status != 0 && shell_options.printexitvalue) std::printf("Exit %i\n", status);
            if (marks) mark_command_end(status);
        } else if (n == 0) {
            // A blank line, as the editor tells one, ran nothing: the status is 0.
            if (!line_ended) std::fputc('\n', stdout);
            session.last_status.record(0);
        } else if (n == EDIT_EOF) {
            // Ended by a hangup or SIGTERM, the session ends whatever jobs are stopped.
            if (termination_signal() != 0 || may_end(exit_warned)) return end_session(session, 0);
        } else if (n == EDIT_ABORT || n == status_interrupted) {
            std::fputs("^C\n", stdout);
        } else {
            std::printf("\nUnknown error occuerd.\nPlease mail to %s\n", maintainer_address);
        }
        if (termination_signal() != 0) return end_session(session, 0);
    }
}

} // namespace vosku
