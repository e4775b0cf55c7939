// Pass 4: back-quoted commands replaced by their output, read through a pipe from the command
// processor.
#include "exec/backquote.h"

#include <cstdio>

#include "base/char_tables.h"
#include "base/options.h"
#include "base/quote_cursor.h"
#include "base/text.h"
#include "platform/process.h"
#include "session/session_state.h"
#include "shellstate/aliases.h"
#include "shellstate/rewrite.h"

namespace vosku {

namespace {

// The output string stops growing past this many bytes; the rest of the output is discarded.
constexpr int output_limit = 4000;

// Outside quotes: the command processor's special bytes, and the double quote, which would
// open quotes that take in what the line has after the substitution (or close ones it opens).
bool needs_caret(int c) {
    return c == '<' || c == '>' || c == '&' || c == '|' || c == '^' || c == '"';
}

const char* or_empty(const char* text) {
    return text != nullptr ? text : "";
}

// Runs `command` and appends its output to `out`: inside quotes unchanged but for a double quote,
// doubled so that it stays text and never ends the quotes; outside quotes with white-space runs
// folded to one blank and the command processor's special bytes escaped. The output is text of
// the line, never a piece of its grammar. A zero byte, which no line can hold, is dropped.
void substitute(Session& session, const char* command, StrBuffer& out, bool in_quotes) {
    if (shell_options.debug) std::printf("--> `%s`\n", command);
    HeapString aliased = expand_aliases(command);
    if (shell_options.debug) std::printf("--> `%s'\n", or_empty(aliased.get()));
    if (!aliased) return;
    HeapString rewritten = rewrite_commands(session, aliased.get());
    if (shell_options.debug) std::printf("--> `%s'\n", or_empty(rewritten.get()));
    if (!rewritten) return;

    std::fflush(stdout);
    std::FILE* pipe = sys_popen(rewritten.get(), "rt");
    if (pipe == nullptr) {
        report_command_processor_failure();
        return;
    }
    bool in_space = false;
    int c;
    while (out.length <= output_limit && (c = std::getc(pipe)) != EOF) {
        if (c == '\0') continue;
        if (in_quotes) {
            if (c == '"') out.append('"');
            out.append(static_cast<char>(c));
        } else if (is_blank_or_line_end(c)) {
            if (!in_space) out.append(' ');
            in_space = true;
            continue;
        } else {
            if (needs_caret(c)) out.append('^');
            out.append(static_cast<char>(c));
            if (is_lead_byte(static_cast<unsigned char>(c))) {
                int trail = std::getc(pipe);
                if (trail == EOF) break;
                out.append(static_cast<char>(trail));
            }
        }
        in_space = false;
    }
    while (std::getc(pipe) != EOF) {}
    sys_pclose(pipe);
}

// Collects the command of a substitution whose opening back-quote is just before `p`, up to the
// closing one (a doubled back-quote stands for one) or the end of the line; single quotes become
// double quotes. The bytes are read one at a time. Returns the position after the command.
const char* collect_command(const char* p, StrBuffer& command) {
    QuoteCursor walk(p, {.single_quotes = true, .double_bytes = false});
    for (; !walk.at_end(); walk.step()) {
        const char c = walk.byte();
        if (c == '`') {
            if (walk.position()[1] != '`') return walk.position() + 1;
            command.append('`');
            walk.step();
        } else if (c == '\'' && walk.at_quote()) {
            command.append('"');
        } else if (c == '"' && walk.in_single_quotes()) {
            command.append("\\\"");
        } else {
            command.append(c);
        }
    }
    return walk.position();
}

} // namespace

HeapString expand_backquotes(Session& session, const char* line) {
    StrBuffer out;
    QuoteCursor walk(line, {.single_quotes = shell_options.single_quote != 0});
    while (!walk.at_end()) {
        const char* p = walk.position();
        const char c = *p;
        if (c == '"') {
            out.append(walk.in_single_quotes() ? "\\\"" : "\"");
        } else if (c == '\'' && walk.at_quote()) {
            out.append('"');
        } else if (walk.width() == 2) {
            out.append(p, 2);
        } else if (c == '`' && p[1] == '`') {
            out.append('`');
            walk.step();
        } else if (c == '`' && !walk.in_single_quotes()) {
            StrBuffer command;
            const char* after = collect_command(p + 1, command);
            substitute(session, command.text, out, walk.quoted());
            walk.skip_to(after);
            continue;
        } else {
            out.append(c);
        }
        walk.step();
    }
    if (out.length == 0) return HeapString();
    return out.detach();
}

} // namespace vosku
