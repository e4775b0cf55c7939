// The command environment "VOSKU" and the function "VoskuLinein" that REXX programs reach the
// shell through.
#include "editor/rexx_bridge.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include "base/options.h"
#include "base/percent_variables.h"
#include "base/quote_cursor.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "editor/shell.h"
#include "exec/executor.h"
#include "platform/pipeline.h"
#include "platform/rexx_util.h"
#include "platform/state_registry.h"
#include "session/current_directory.h"
#include "statement/session.h"

namespace vosku {

namespace {

// What the interpreter's calls find: the session of the REXX program running now
// (RexxSessionScope; null while none runs), and the result texts handed back (the interpreter
// takes "0" as a char* and never writes it); and whether the environments and functions are
// registered (once: the package's own registrations repeat nothing; after a reset the
// interpreter refuses the repeats, which is harmless).
struct Bridge {
    Session* running_session = nullptr;
    char zero_text[2] = "0";
    std::string result;
    int cmd_status = 0; // of the last command sent to CMD, for %ERRORLEVEL%
    std::string dynamic_value; // %ERRORLEVEL% or %CD% while a command is replaced
    bool registered = false;
};
Bridge bridge;

void reset_bridge() {
    bridge = Bridge();
}

const StateRecord bridge_record("editor/rexx_bridge", StateScope::program, reset_bridge);

// A last stage "| RXQUEUE [queue] [/FIFO | /LIFO | /CLEAR]" of a command: what it asks for, and
// where the command before it ends.
struct QueueStage {
    std::size_t command_end = 0;
    std::string queue;
    bool lifo = false;
    bool clear = false;
};

// Finds the stage: the last "|" outside quotes and not escaped by a caret, neither "||" nor "|&",
// followed by RXQUEUE (or RXQUEUE.EXE, letter case ignored) and only its options. False for a
// command without one, or whose last stage holds anything else (it runs as typed).
bool find_queue_stage(const std::string& command, QueueStage& stage) {
    const char* text = command.c_str();
    const char* bar = nullptr;
    QuoteCursor walk(text, {.single_quotes = shell_options.single_quote != 0, .carets = true});
    for (; !walk.at_end(); walk.step()) {
        const char* p = walk.position();
        if (*p != '|' || walk.quoted() || walk.escaped()) continue;
        if (p[1] == '|' || p[1] == '&') {
            walk.step();
            bar = nullptr;
            continue;
        }
        bar = p;
    }
    if (bar == nullptr || trim_blanks(std::string_view(text, bar - text)).empty()) return false;
    std::vector<std::string_view> words;
    std::string_view rest(bar + 1);
    while (!rest.empty()) {
        while (!rest.empty() && is_blank(rest.front()))
            rest.remove_prefix(1);
        std::size_t n = 0;
        while (n < rest.size() && !is_blank(rest[n]))
            ++n;
        if (n > 0) words.push_back(rest.substr(0, n));
        rest.remove_prefix(n);
    }
    if (words.empty() ||
        !(equal_ascii_nocase(words[0], "rxqueue") || equal_ascii_nocase(words[0], "rxqueue.exe")))
        return false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (equal_ascii_nocase(word, "/fifo")) {
            stage.lifo = false;
        } else if (equal_ascii_nocase(word, "/lifo")) {
            stage.lifo = true;
        } else if (equal_ascii_nocase(word, "/clear")) {
            stage.clear = true;
        } else if (word.find_first_of("/<>&|^\"'") == std::string_view::npos &&
                   stage.queue.empty()) {
            stage.queue = std::string(word);
        } else {
            return false;
        }
    }
    stage.command_end = static_cast<std::size_t>(bar - text);
    return true;
}

// Runs `line` in the session with standard output caught, then puts each line of that output
// on the queue the stage names: the program's own queue, as RXQUEUE at the end of a pipeline
// fills it (the command processor would run it in a process of its own, whose queue is lost).
// As for a pipeline, the status is the last stage's: 0, or 1 when the output could not be caught
// or queued.
int run_into_queue(Session& session, const std::string& line, const QueueStage& stage) {
    if (stage.clear) {
        std::string discarded;
        while (rexx_queue_pull(stage.queue.c_str(), discarded)) {
        }
        return 0;
    }
    const int scratch = open_scratch_file();
    if (scratch < 0) return 1;
    std::fflush(stdout);
    const int saved = save_descriptor(1);
    if (saved < 0 || !move_descriptor(scratch, 1)) {
        if (saved >= 0) close_descriptor(saved);
        close_descriptor(scratch);
        return 1;
    }
    (void)run_line(session, nullptr, line.c_str());
    std::fflush(stdout);
    restore_descriptor(saved, 1);
    std::string output;
    const bool read = read_scratch_file(scratch, output);
    close_descriptor(scratch);
    if (!read) return 1;
    return rexx_queue_lines(stage.queue.c_str(), output, stage.lifo) != 0 ? 1 : 0;
}

} // namespace

RexxSessionScope::RexxSessionScope(Session& session) : outer_(bridge.running_session) {
    bridge.running_session = &session;
}

RexxSessionScope::~RexxSessionScope() {
    bridge.running_session = outer_;
}

void register_rexx_bridge() {
    if (bridge.registered) return;
    bridge.registered = true;
    rexx_register_environment("VOSKU", vosku_command);
    rexx_register_environment("CMD", cmd_command);
    rexx_register_function("VoskuLinein", vosku_linein);
    // Before the package's own DIRECTORY, which keeps the first registration.
    rexx_register_function("DIRECTORY", shell_directory);
    register_rexx_util();
}

unsigned long cmd_command(const RexxString& command, unsigned short* flags, RexxString* result) {
    std::string line;
    if (command.pointer != nullptr) line.assign(command.pointer, command.length);
    line.resize(std::strlen(line.c_str()));
    // "@" before a command asks that it is not shown, as in a batch file; the processor's "/C"
    // line would take it for a part of the command's name.
    const std::size_t start = line.find_first_not_of(" \t");
    if (start != std::string::npos && line[start] == '@') line.erase(0, start + 1);
    // A command sent to CMD is a line typed to the processor, with "%NAME%" and "%%" replaced,
    // but the processor takes a "/C" line as one the shell's passes have already replaced: the
    // replacement is made here, from the environment the processor starts with, as cmd.exe
    // makes it for its own REXX programs (ERRORLEVEL: the status of the last command to CMD).
    const std::string expanded = substitute_variables(
        line, command_line_variables([] { return bridge.cmd_status; }, bridge.dynamic_value),
        max_substituted_line);
    int status = 1;
    if (expanded.size() > max_substituted_line)
        report(msg_line_too_long);
    else
        status = run_with_command_processor(expanded.c_str(), expanded.c_str());
    bridge.cmd_status = status;
    *flags = status == 0 ? rexx_command_ok : rexx_command_error;
    bridge.result = std::to_string(status);
    result->pointer = bridge.result.data();
    result->length = static_cast<std::uint32_t>(bridge.result.size());
    return 0;
}

unsigned long shell_directory(const char* name, unsigned long count, const RexxString* arguments,
                              const char* queue, RexxString* result) {
    char before[directory_buffer_size];
    current_directory(before);
    const unsigned long code = rexx_directory(name, count, arguments, queue, result);
    if (code == 0 && count > 0 && arguments[0].pointer != nullptr && result->length > 0) {
        // The shell changed its directory as cd does: the previous one and CWD follow.
        char after[directory_buffer_size];
        current_directory(after);
        if (bridge.running_session != nullptr) {
            Session& session = *bridge.running_session;
            if (std::strcmp(before, after) != 0) session.directories.set_previous(before);
            update_cwd_variable(session.variables);
        }
    }
    return code;
}

unsigned long vosku_command(const RexxString& command, unsigned short* flags, RexxString* result) {
    // The command is counted text; the executor takes it terminated, up to its first zero byte.
    // It has no command source: a built-in that reads further lines (foreach) refuses to run
    // rather than take them from the shell's standard input.
    std::string line;
    if (command.pointer != nullptr) line.assign(command.pointer, command.length);
    if (bridge.running_session == nullptr) {
        *flags = rexx_command_error;
        result->pointer = bridge.zero_text;
        result->length = 1;
        return 0;
    }
    QueueStage stage;
    const int status =
        find_queue_stage(line, stage)
            ? run_into_queue(*bridge.running_session, line.substr(0, stage.command_end), stage)
            : run_line(*bridge.running_session, nullptr, line.c_str());
    *flags = status == 0 ? rexx_command_ok : rexx_command_error;
    result->pointer = bridge.zero_text;
    result->length = 1;
    return 0;
}

unsigned long vosku_linein(const char*, unsigned long count, const RexxString* arguments,
                           const char*, RexxString* result) {
    std::string prompt;
    if (count > 0 && arguments[0].pointer != nullptr) {
        prompt.assign(arguments[0].pointer, arguments[0].length);
    }
    const std::uint32_t room = result->pointer != nullptr ? result->length : 0;
    result->length = 0;
    if (bridge.running_session != nullptr) {
        Shell shell(*bridge.running_session, stdout);
        if (shell.ok()) {
            HeapString line;
            const int length = shell.read_command(prompt.c_str(), "and..", &line);
            if (length > 0 && line) {
                std::uint32_t n = static_cast<std::uint32_t>(length);
                if (n > room) n = room;
                std::memcpy(result->pointer, line.get(), n);
                result->length = n;
            }
            if (!shell.line_end_echoed) std::fputc('\n', stdout);
        } else {
            std::fputc('\n', stdout);
        }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace vosku
