// The foreach built-in: collects a body up to its "end" line, then runs it once for each value of
// its word list with "$" references to the loop variable substituted.
#include "builtins/foreach.h"
#include "builtins/foreach_template.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/char_tables.h"
#include "base/line_quoting.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/scope_guard.h"
#include "base/script_lines.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "editor/prompt.h"
#include "editor/shell.h"
#include "exec/executor.h"
#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/keyboard.h"
#include "platform/pipeline.h"
#include "platform/text_streams.h"
#include "session/local_variables.h"
#include "session/session_state.h"
#include "session/wildcards.h"
#include "statement/arglist.h"
#include "statement/redirect.h"
#include "statement/session.h"

namespace vosku {

namespace {

// The flags of the running foreach (ForeachState::flags); a foreach inside a body replaces them
// for the rest of the outer loop, as the session keeps one set.
constexpr unsigned flag_ignore_errors = 1; // -i
constexpr unsigned flag_print_only = 2;    // -n
constexpr unsigned flag_verbose = 4;       // -v

constexpr std::size_t body_line_size = 1024;

// Lines printed under -n are gathered in ForeachState::printed_lines and written in large blocks
// (standard output is line-buffered for the prompt); flushed before anything else writes.
constexpr int printed_block = 1 << 16;

void flush_printed(ForeachState& state) {
    StrBuffer* printed = state.printed_lines;
    if (printed == nullptr || printed->length == 0) return;
    std::fwrite(printed->text, 1, static_cast<std::size_t>(printed->length), stdout);
    printed->length = 0;
    printed->text[0] = '\0';
}

template <class... Context>
void report_in_loop(ForeachState& state, MessageCode code, Context... contexts) {
    flush_printed(state);
    std::fflush(stdout);
    report(code, contexts...);
}

// True when `line` (after `skip_blanks` leading blanks are allowed) is an "end" line; `start`
// receives the first byte of "end".
bool is_end_line(const char* line, bool skip_blanks, const char** start) {
    const char* p = line;
    if (skip_blanks)
        while (is_blank(*p))
            ++p;
    if (!starts_with_ascii_nocase(p, "end")) return false;
    char after = p[3];
    if (after != '\0' && !is_blank(after) && after != '>' && after != '|') return false;
    *start = p;
    return true;
}

// True when the first word of `line` is foreach (letter case ignored while ignore_cases is on).
bool is_foreach_line(const char* line) {
    const char* p = line;
    while (is_blank(*p))
        ++p;
    const std::string_view word = "foreach";
    const std::string_view text = p;
    if (!(shell_options.ignore_cases ? starts_with_ascii_nocase(text, word)
                                     : text.starts_with(word)))
        return false;
    p += word.size();
    return *p == '\0' || is_blank(*p);
}

bool is_all_blank(const char* line) {
    for (; *line != '\0'; ++line)
        if (!is_blank(*line) && *line != '\r' && *line != '\n') return false;
    return true;
}

// The loop's value: its text, and whether it is a file name a wildcard gave, which the body's
// line must take as a name and never as a piece of the command.
struct LoopValue {
    const char* text;
    bool is_name;
};

// Appends a part of the loop's value to `out`; a name as line_quoting.h writes it for the
// quotes open there.
void append_value(std::string_view part, const LoopValue& value, StrBuffer& out) {
    if (!value.is_name) {
        out.append(part.data(), static_cast<int>(part.size()));
        return;
    }
    const bool in_quotes = leaves_quote_open({out.text, static_cast<std::size_t>(out.length)});
    const std::string written = name_for_line(part, in_quotes);
    out.append(written.data(), static_cast<int>(written.size()));
}

// The value of the variable `key`, not written as the loop variable is. A loop that only prints
// its lines does not set its variable, so a reference to it in another letter case, which
// the variables find while it is set, takes the loop's value here.
const char* variable_value(Session& session, const std::string& key, const std::string& var,
                           const LoopValue& value) {
    if ((session.foreach.flags & flag_print_only) != 0 &&
        std::strcmp(UpperName(key.c_str()).get(), UpperName(var.c_str()).get()) == 0)
        return value.text;
    return session.variables.get(key.c_str());
}

// Appends the value of reference NAME (with an optional modifier) to `out`; false, with the
// error reported, when the loop must stop.
bool append_reference(Session& session, std::string_view name, std::string_view modifier,
                      bool has_modifier, const std::string& var, const LoopValue& value,
                      StrBuffer& out) {
    std::string key(name);
    const bool is_loop_value = key == var;
    const char* text = is_loop_value ? value.text : variable_value(session, key, var, value);
    if (text == nullptr) {
        report_in_loop(session.foreach, msg_no_environment, "foreach", key.c_str());
        return false;
    }
    if (!has_modifier) {
        if (is_loop_value)
            append_value(text, value, out);
        else
            out.append(text);
        return true;
    }
    std::string_view part;
    if (modifier.size() != 1 || !apply_modifier(text, modifier[0], part)) {
        std::string shown(modifier);
        report_in_loop(session.foreach, msg_unknown_option, "foreach", shown.c_str());
        return false;
    }
    if (is_loop_value)
        append_value(part, value, out);
    else
        out.append(part.data(), static_cast<int>(part.size()));
    return true;
}

// Substitutes the "$" references of one body line from its pieces, found when the loop first
// ran the line (again after a change of the lead-byte table). False when the loop must stop.
bool substitute(Session& session, const char* line, LineTemplate& line_template,
                const std::string& var, const LoopValue& value, StrBuffer& out) {
    prepare_template(line, line_template);
    return substitute_template(
        line_template, out,
        [&](std::string_view name, std::string_view modifier, bool has_modifier, StrBuffer& to) {
            return append_reference(session, name, modifier, has_modifier, var, value, to);
        },
        [&](char close) {
            const char missing[2] = {close, '\0'};
            report_in_loop(session.foreach, msg_missing, "foreach", missing);
        });
}

// A body: lines, their pieces and, for each, how far below it the end line of the foreach it
// starts stands (for a line that starts a nested foreach, the distance to the line that ends
// it, the size of the rest of the body when no line does). A nested loop's body is a stretch of
// its outer loop's, so no line is copied for it, its lines' pieces are found once for every
// pass of the outer loop, and the memory of a deep nest grows with its depth only.
using BodyView = ForeachState::Body;
using NestedBody = ForeachState::NestedBody;

struct Loop {
    Loop(Session& session, std::FILE* source) : session(session), source(source) {}

    Session& session;
    std::FILE* source;
    bool terminal = false;
    std::string var;
    StrBuffer line;                    // the body line being run, its references substituted
    bool variable_set = false;         // a pass has set the loop variable
    std::vector<HeapString> read;      // the lines this loop read itself
    std::vector<const char*> pointers; // `read` as the view's lines
    std::vector<long> spans;           // the view's nested spans over `read`
    std::vector<LineTemplate> templates; // the pieces of `read`, found as its lines first run
    BodyView body;
};

// foreach commands running now (ForeachState::nesting), one inside the body of another; one more
// than the limit is refused, so a deep nest cannot exhaust the stack.
constexpr int nesting_limit = 32;

// Pairs each nested foreach line of the lines read with the end line that closes it. The body
// holds only the end lines of nested loops: the first end line at depth 0 ended the collection
// (end lines are told as the collection told them: from a stream, leading blanks allowed). A
// loop left open by the end of input takes the rest of the body.
void match_nested(Loop& loop) {
    const std::size_t count = loop.read.size();
    loop.pointers.clear();
    for (const HeapString& line : loop.read)
        loop.pointers.push_back(line.get());
    loop.spans.assign(count, -1);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < count; ++i) {
        const char* start;
        if (is_foreach_line(loop.pointers[i])) {
            open.push_back(i);
        } else if (!open.empty() && is_end_line(loop.pointers[i], !loop.terminal, &start)) {
            loop.spans[open.back()] = static_cast<long>(i - open.back());
            open.pop_back();
        }
    }
    for (std::size_t i : open)
        loop.spans[i] = static_cast<long>(count - i);
    loop.templates.assign(count, LineTemplate{});
    loop.body = BodyView{loop.pointers.data(), loop.spans.data(), loop.templates.data(), count};
}

// One pass over the body with the loop variable at `value` (the loop gives the variable its
// earlier value back when it ends). False when the loop must stop; `status` is then status_exit
// for an `exit`, and 1 for an error reported here.
bool run_iteration(Loop& loop, const LoopValue& value, int& status) {
    Session& session = loop.session;
    ForeachState& state = session.foreach;
    // A loop that only prints its lines runs none of them: nothing could see the variable, and
    // the substitution takes the value itself. Otherwise the variable is set anew for each pass,
    // over its last value and whatever the last pass's lines did with it.
    if ((state.flags & flag_print_only) == 0) {
        loop.variable_set = true;
        session.variables.set(loop.var.c_str(), value.text);
    }
    // However the pass ends, no nested body stays pending for a foreach that did not run.
    ScopeGuard forget_nested([&state] { state.pending_nested = nullptr; });
    const BodyView& body = loop.body;
    for (std::size_t i = 0; i < body.count; ++i) {
        const char* line = body.lines[i];
        // The nested loop this line starts takes the lines up to its end line.
        const long span = body.nested_span[i];
        const std::size_t nested_end = span >= 0 ? i + static_cast<std::size_t>(span) : i;
        StrBuffer& text = loop.line;
        if (text.capacity != 0) {
            text.length = 0;
            text.text[0] = '\0';
        }
        if (!substitute(session, line, body.templates[i], loop.var, value, text)) {
            status = 1;
            return false;
        }
        if (interrupted()) {
            flush_printed(state);
            std::fputs("\nCtrl-C Hit.\n", stdout);
            std::fflush(stdout);
            clear_interrupt();
            return false;
        }
        const char* command = text.length > 0 ? text.text : "";
        if (state.flags & flag_print_only) {
            StrBuffer* printed_lines = state.printed_lines;
            printed_lines->append(command);
            printed_lines->append('\n');
            // A nested loop's lines are its own to substitute: shown as they stand.
            for (std::size_t k = i + 1; k <= nested_end && k < body.count; ++k) {
                printed_lines->append(body.lines[k]);
                printed_lines->append('\n');
            }
            i = nested_end;
            if (printed_lines->length >= printed_block) flush_printed(state);
            continue;
        }
        flush_printed(state);
        if (state.flags & flag_verbose) {
            std::fflush(stdout);
            std::fputs(command, stderr);
            if (loop.terminal) std::fputc('\n', stderr);
        }
        std::fflush(stdout);
        NestedBody nested;
        if (span >= 0) {
            nested.body = BodyView{body.lines + i + 1, body.nested_span + i + 1,
                                   body.templates + i + 1, nested_end - i - 1};
            nested.end_line = "";
            if (nested_end < body.count)
                is_end_line(body.lines[nested_end], true, &nested.end_line);
            state.pending_nested = &nested;
            i = nested_end;
        }
        int result = run_line(session, loop.source, command);
        state.pending_nested = nullptr;
        if (result == status_exit) {
            status = status_exit;
            return false;
        }
        session.last_status.record(result);
        if (interrupted()) continue; // the check before the next line stops the loop
        if (result != 0 && !(state.flags & flag_ignore_errors)) {
            report_in_loop(state, msg_foreach_error);
            status = 1;
            return false;
        }
    }
    return true;
}

// Reads the body from a stream; the "end" line's text goes to `end_line` (empty at end of input).
void read_body_from_stream(Loop& loop, std::string& end_line) {
    char buffer[body_line_size];
    int depth = 0; // foreach lines of the body not yet closed by their end line
    while (read_script_line(loop.session.scripts, buffer, sizeof buffer, loop.source)) {
        const char* start;
        if (is_end_line(buffer, true, &start)) {
            if (depth == 0) {
                end_line = start;
                return;
            }
            --depth;
        } else if (is_all_blank(buffer)) {
            continue;
        } else if (is_foreach_line(buffer)) {
            ++depth;
        }
        loop.read.push_back(heap_copy(buffer));
    }
}

// Reads the body at the terminal. 0, or the status to end with (after "^C" or a memory error).
int read_body_from_terminal(Loop& loop, std::string& end_line) {
    Session& session = loop.session;
    const char* template_text = session.variables.get("VOSKUPROMPT2");
    if (template_text == nullptr) template_text = "? ";
    Shell shell(session, stdout);
    if (!shell.ok()) {
        report(msg_internal_error, "foreach");
        return 1;
    }
    int depth = 0; // foreach lines of the body not yet closed by their end line
    for (;;) {
        PromptResult prompt;
        expand_prompt(session, prompt, template_text);
        HeapString line;
        int result = shell.read_command(prompt.text ? prompt.text.get() : "", "and..", &line);
        if (!shell.line_end_echoed) std::fputc('\n', stdout);
        // A hangup or SIGTERM ended the input: the session ends, the loop does not run.
        if (result == EDIT_EOF) return termination_signal() != 0 ? 1 : 0;
        if (result == EDIT_ABORT) {
            std::fputs("^C\n", stdout);
            return 1;
        }
        if (result < 0) {
            report(msg_internal_error, "foreach");
            return 1;
        }
        if (!line || line.get()[0] == '\0') continue;
        const char* start;
        if (is_end_line(line.get(), false, &start)) {
            if (depth == 0) {
                end_line = start;
                return 0;
            }
            --depth;
        } else if (is_foreach_line(line.get())) {
            ++depth;
        }
        loop.read.push_back(std::move(line));
    }
}

} // namespace

int cmd_foreach(Session& session, std::FILE* source, ArgList& args) {
    ForeachState& state = session.foreach;
    if (source == nullptr) {
        report(msg_not_in_rexx, "foreach");
        return 1;
    }
    std::vector<std::string> words;
    for (int i = 1; i < args.count; ++i) {
        TextSpan span = args.word(i);
        words.emplace_back(span.text, static_cast<std::size_t>(span.length));
    }
    if (words.size() < 2) {
        std::fflush(stdout);
        std::fputs("foreach [-ivn] var param1 param2 ... paramN\n", stderr);
        return 1;
    }
    state.flags = 0;
    std::size_t first = 0;
    while (first < words.size() && !words[first].empty() && words[first][0] == '-') {
        for (char c : words[first]) {
            switch (c) {
            case 'i':
            case 'I':
                state.flags |= flag_ignore_errors;
                break;
            case 'n':
            case 'N':
                state.flags |= flag_print_only;
                break;
            case 'v':
            case 'V':
                state.flags |= flag_verbose;
                break;
            default:
                break;
            }
        }
        ++first;
    }
    if (first >= words.size()) {
        std::fflush(stdout);
        std::fputs("foreach [-ivn] var param1 param2 ... paramN\n", stderr);
        return 1;
    }
    Loop loop(session, source);
    loop.terminal = sys_isatty(source);
    loop.var = words[first];

    std::string end_line;
    if (state.pending_nested != nullptr) {
        // A loop inside a running body: its lines come from that body.
        const NestedBody* nested = state.pending_nested;
        state.pending_nested = nullptr;
        loop.body = nested->body;
        end_line = nested->end_line;
    } else if (loop.terminal) {
        int status = read_body_from_terminal(loop, end_line);
        if (status != 0) return status;
        match_nested(loop);
    } else {
        read_body_from_stream(loop, end_line);
        match_nested(loop);
    }
    // Refused only now, so that the body was taken from the command source all the same.
    if (state.nesting >= nesting_limit) {
        report(msg_too_deep, "foreach");
        return 1;
    }
    ++state.nesting;
    ScopeGuard count_out([&state] { --state.nesting; });

    // "end > file" sends the output of the whole loop to that file.
    std::string end_text = end_line.empty() ? std::string("end") : end_line;
    ArgList end_args(end_text.c_str());
    std::FILE* out = stdout;
    if (end_args.parse_statement() >= 0) {
        // The end line never went through the alias pass, where noclobber is checked.
        check_noclobber(end_args.redirections[1]);
        // Nor did the command that "end |" pipes the loop's output into.
        if (end_args.separator == sep_pipe || end_args.separator == sep_pipe_both)
            check_noclobber_of_line(end_args.next);
        out = open_output(end_args);
    }
    if (out == nullptr) {
        report(msg_cannot_open_output, "foreach");
        return 1;
    }
    int saved_stdout = -1;
    if (out != stdout) {
        std::fflush(stdout);
        saved_stdout = save_descriptor(1);
        if (saved_stdout < 0 || !move_descriptor(sys_fileno(out), 1)) {
            if (saved_stdout >= 0) close_descriptor(saved_stdout);
            saved_stdout = -1;
        }
    }
    // However the loop ends, standard output goes back where it was (after what the loop wrote).
    ScopeGuard restore_output([&] {
        if (saved_stdout < 0) return;
        std::fflush(stdout);
        restore_descriptor(saved_stdout, 1);
    });

    StrBuffer printed;
    StrBuffer* outer_printed = state.printed_lines;
    flush_printed(state);
    state.printed_lines = &printed;
    // However the loop ends, its printed lines are written and an outer loop's buffer is back.
    ScopeGuard restore_printed([&] {
        flush_printed(state);
        state.printed_lines = outer_printed;
    });

    // However the loop ends, its variable gets back the value it had before.
    const char* old = session.variables.get(loop.var.c_str());
    const bool had_value = old != nullptr;
    const std::string remembered = had_value ? old : "";
    ScopeGuard restore_variable([&] {
        if (loop.variable_set)
            session.variables.set(loop.var.c_str(), had_value ? remembered.c_str() : nullptr);
    });

    int status = 0;
    for (std::size_t w = first + 1; w < words.size(); ++w) {
        std::vector<HeapString> names = expand_wildcards(words[w].c_str(), NameOrder::names);
        if (names.empty()) {
            if (!run_iteration(loop, {words[w].c_str(), false}, status)) break;
            continue;
        }
        bool go_on = true;
        for (const HeapString& name : names) {
            go_on = run_iteration(loop, {name.get(), true}, status);
            if (!go_on) break;
        }
        if (!go_on) break;
    }
    return status;
}

} // namespace vosku
