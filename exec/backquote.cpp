// Pass 4: back-quoted commands replaced by their output, read through a pipe from the command
// processor.
#include "exec/backquote.h"

#include <cstdio>

#include "base/char_tables.h"
#include "base/options.h"
#include "base/text.h"
#include "platform/process.h"
#include "shellstate/aliases.h"
#include "shellstate/rewrite.h"

namespace vosku {

namespace {

// The output string stops growing past this many bytes; the rest of the output is discarded.
constexpr int output_limit = 4000;

bool needs_caret(int c) {
    return c == '<' || c == '>' || c == '&' || c == '|' || c == '^';
}

const char* or_empty(const char* text) {
    return text != nullptr ? text : "";
}

// Runs `command` and appends its output to `out`: inside quotes unchanged, outside quotes with
// white-space runs folded to one blank and the command processor's special bytes escaped.
void substitute(const char* command, StrBuffer& out, bool in_quotes) {
    if (option_debug) std::printf("--> `%s`\n", command);
    HeapString aliased = expand_aliases(command);
    if (option_debug) std::printf("--> `%s'\n", or_empty(aliased.get()));
    if (!aliased) return;
    HeapString rewritten = rewrite_commands(aliased.get());
    if (option_debug) std::printf("--> `%s'\n", or_empty(rewritten.get()));
    if (!rewritten) return;

    std::fflush(stdout);
    std::FILE* pipe = sys_popen(rewritten.get(), "rt");
    if (pipe == nullptr) return;
    bool in_space = false;
    int c;
    while (out.length <= output_limit && (c = std::getc(pipe)) != EOF) {
        if (in_quotes) {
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

} // namespace

HeapString expand_backquotes(const char* line) {
    enum { unquoted, double_quoted, single_quoted } state = unquoted;
    StrBuffer out;
    const char* p = line;
    while (*p != '\0') {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"') {
            if (state == single_quoted) {
                out.append("\\\"");
            } else {
                state = state == double_quoted ? unquoted : double_quoted;
                out.append('"');
            }
            ++p;
        } else if (c == '\'' && state != double_quoted && option_single_quote) {
            state = state == single_quoted ? unquoted : single_quoted;
            out.append('"');
            ++p;
        } else if (is_lead_byte(c) && p[1] != '\0') {
            out.append(p, 2);
            p += 2;
        } else if (c == '`' && p[1] == '`') {
            out.append('`');
            p += 2;
        } else if (c == '`' && state == single_quoted) {
            out.append('`');
            ++p;
        } else if (c == '`') {
            // Collect the command up to the closing back-quote (or the end of the line).
            StrBuffer command;
            ++p;
            bool inner_single = false;
            bool inner_double = false;
            while (*p != '\0') {
                if (*p == '`') {
                    if (p[1] != '`') {
                        ++p;
                        break;
                    }
                    command.append('`');
                    p += 2;
                    continue;
                }
                if (*p == '\'' && !inner_double) {
                    command.append('"');
                    inner_single = !inner_single;
                } else if (*p == '"') {
                    if (inner_single) {
                        command.append("\\\"");
                    } else {
                        command.append('"');
                        inner_double = !inner_double;
                    }
                } else {
                    command.append(*p);
                }
                ++p;
            }
            substitute(command.text, out, state != unquoted);
        } else {
            out.append(static_cast<char>(c));
            ++p;
        }
    }
    if (out.length == 0) return HeapString();
    return out.detach();
}

} // namespace vosku
