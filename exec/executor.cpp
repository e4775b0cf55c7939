// run_line: a line through the passes, then statement by statement to the built-ins or to the
// command processor.
#include "exec/executor.h"

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "exec/backquote.h"
#include "exec/drive_change.h"
#include "platform/process.h"
#include "session/screen_size.h"
#include "session/session_state.h"
#include "shellstate/aliases.h"
#include "shellstate/history.h"
#include "shellstate/rewrite.h"
#include "shellstate/variables.h"
#include "statement/arglist.h"
#include "statement/builtin_lookup.h"

namespace vosku {

volatile std::sig_atomic_t interrupt_flag = 0;

namespace {

using Pass = HeapString (*)(const char*);

// Runs one pass over `text`; with `debug` on, traces its result under `label`.
HeapString run_pass(Pass pass, const HeapString& text, char label) {
    HeapString result = pass(text.get());
    if (result && option_debug) std::printf("PASS-%c:{%s}\n", label, result.get());
    return result;
}

// Runs the pass only when `unchanged` says it could change the text; the trace is the same.
bool run_pass_unless(bool (*unchanged)(const char*), Pass pass, HeapString& text, char label) {
    if (unchanged(text.get())) {
        if (option_debug) std::printf("PASS-%c:{%s}\n", label, text.get());
        return true;
    }
    text = run_pass(pass, text, label);
    return static_cast<bool>(text);
}

// The statement loop over the final text of a line.
int run_statements(std::FILE* source, const char* line) {
    const char* position = line;
    for (;;) {
        ArgList args(position);
        args.parse_statement();
        if (args.count == 0) {
            if (args.parse_error != 0) {
                report(msg_near_terminator);
                return 1;
            }
            if (*args.next == '\0') return 0;
            position = args.next;
            continue;
        }
        const Command* command = lookup_builtin(args.words[0]);
        if (command == nullptr) return run_with_command_processor(line);
        if (args.parse_error != 0) {
            report(msg_near_terminator);
            return 1;
        }
        int status = command->handler(source, args);
        // `exit` ends the line whatever separator follows, so that "exit ; echo" still exits.
        if (status == status_exit) return status_exit;
        if (status == status_also_cmd) return run_with_command_processor(line);
        if (status == status_interrupted) {
            if (interrupt_flag) {
                std::fflush(stdout);
                std::fputs("\n^C\n", stderr);
            }
            return status_interrupted;
        }
        switch (args.separator) {
        case sep_amp_semi:
        case sep_amp:
            break;
        case sep_and:
            if (status != 0) return status;
            break;
        case sep_or:
            if (status == 0) return status;
            break;
        default:
            return status;
        }
        position = args.next;
    }
}

} // namespace

int run_with_command_processor(const char* line) {
    if (option_echo) {
        std::fputs(line, stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const char* argv[] = {command_processor_path(), "/C", line, nullptr};
    return sys_spawn(command_processor_path(), argv);
}

namespace {

// Pass 4 changes nothing in a line without back-quotes (and without single quotes while they
// quote): such a line skips it.
bool needs_backquote_pass(const char* text) {
    for (const char* p = text; *p != '\0'; ++p)
        if (*p == '`' || (*p == '\'' && option_single_quote)) return true;
    return false;
}

} // namespace

int run_line(std::FILE* source, const char* line) {
    interrupt_flag = 0;
    // The handler stays installed once set (nothing else changes the shell's own disposition),
    // so installing it again on every line would change nothing.
    static bool handler_installed = false;
    if (!handler_installed) {
        install_interrupt_handler(&interrupt_flag);
        handler_installed = true;
    }
    refresh_screen_size();
    fill_builtin_table();

    while (is_blank(*line))
        ++line;
    if (*line == '\0' || *line == '#') return 0;
    if (is_bare_drive_change(line)) return change_drive(line);

    try {
        if (option_debug) std::printf("PASS-0:{%s}\n", line);
        HeapString text = history_substitute(line);
        if (!text) return 0;
        if (option_debug) std::printf("PASS-1:{%s}\n", text.get());
        if (!run_pass_unless(variables_leave_unchanged, expand_variables, text, '2')) return 0;
        if (!(text = run_pass(expand_aliases, text, '3'))) return 0;
        if (option_backquote && needs_backquote_pass(text.get()) &&
            !(text = expand_backquotes(text.get())))
            return 0;
        if (option_debug) std::printf("PASS-4:{%s}\n", text.get());
        if (!run_pass_unless(rewrite_leaves_unchanged, rewrite_commands, text, '5')) return 0;
        return run_statements(source, text.get());
    } catch (const Noclobber&) {
        report(msg_file_exists);
        return -1;
    } catch (...) {
        report(msg_internal_error);
        return -1;
    }
}

} // namespace vosku
