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
// quote), nor in any line while the `backquote` option is off: such a line skips it.
bool backquotes_absent(const char* text) {
    if (!option_backquote) return true;
    for (const char* p = text; *p != '\0'; ++p)
        if (*p == '`' || (*p == '\'' && option_single_quote)) return false;
    return true;
}

// One pass over the text of a line: it takes the text and returns a new one (null drops the
// line). `skip` (when given) tells that the pass would return its text unchanged, so that it need
// not run.
struct Pass {
    char label; // the pass's number in the PASS-n trace of the `debug` option
    bool (*skip)(const char* text);
    HeapString (*run)(const char* text);
};

// The passes in the order they run.
constexpr Pass passes[] = {
    {'1', nullptr, history_substitute},                 // shellstate/history.cpp
    {'2', variables_leave_unchanged, expand_variables}, // shellstate/variables.cpp
    {'3', nullptr, expand_aliases},                     // shellstate/aliases.cpp
    {'4', backquotes_absent, expand_backquotes},        // exec/backquote.cpp
    {'5', rewrite_leaves_unchanged, rewrite_commands},  // shellstate/rewrite.cpp
};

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
        HeapString text;
        const char* current = line;
        for (const Pass& pass : passes) {
            if (pass.skip == nullptr || !pass.skip(current)) {
                text = pass.run(current);
                if (!text) return 0;
                current = text.get();
            }
            if (option_debug) std::printf("PASS-%c:{%s}\n", pass.label, current);
        }
        return run_statements(source, current);
    } catch (const Noclobber&) {
        report(msg_file_exists);
        return -1;
    } catch (...) {
        report(msg_internal_error);
        return -1;
    }
}

} // namespace vosku
