// The one grammar of a redirection target: where the target after "<", ">" or "2>>" ends and
// which file it names. The shell's statement parser (for its passes and its built-ins) and
// cmd.exe's line parser both read targets with it, so that a name the shell checks or opens is
// the name cmd.exe opens when it gets the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text.h"

namespace vosku {

class StrBuffer;

// One target read from the bytes that follow its operator and the blanks after it.
struct RedirectTarget {
    std::size_t length = 0; // bytes of the target; 0 when there is none (a separator, "<" or ">")
    std::string name;       // the file it names: quotes and escaping carets removed
    // The bytes of the target a rewritten line carries: all of them but a caret, or a lead byte,
    // with nothing after it, which would take as its character whatever the line puts next.
    std::size_t kept = 0;
    char open_quote = 0; // the quote left open at the end ('"', or '\'' with single quotes), or 0
};

// Reads the target at the start of `text`. It ends at the first blank, tab, "&", "|", "<" or ">"
// that is neither quoted nor escaped, or at the end of the text. A double quote opens or closes a
// quoted stretch, in which two double quotes in a row stand for one double quote; with
// `single_quotes` a single quote outside double quotes opens or closes one too. Outside quotes a
// caret makes the character after it part of the name and is dropped. A lead byte (`is_lead`,
// called with the byte as an unsigned char) and the byte after it are one character whatever
// that byte is. An unclosed quote runs to the end of the text; a caret or a lead byte with nothing
// after it names nothing.
template <class IsLead>
RedirectTarget read_redirect_target(std::string_view text, IsLead is_lead,
                                    bool single_quotes = false) {
    RedirectTarget target;
    char quote = 0; // the quote of the stretch we are in
    std::size_t i = 0;
    const std::size_t n = text.size();
    // The character at i (one or two bytes) joins the name. A lead byte at the end names nothing:
    // the target keeps the bytes before `from` (the lead byte, or the caret escaping it).
    auto take = [&](std::size_t from) {
        if (is_lead(static_cast<unsigned char>(text[i]))) {
            if (i + 1 >= n) {
                target.kept = from;
                ++i;
                return;
            }
            target.name.append(text.substr(i, 2));
            i += 2;
        } else {
            target.name += text[i++];
        }
        target.kept = i;
    };
    while (i < n) {
        const char c = text[i];
        if (quote == '"') {
            if (c == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    target.name += '"';
                    i += 2;
                } else {
                    quote = 0;
                    ++i;
                }
                target.kept = i;
                continue;
            }
            take(i);
            continue;
        }
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
                target.kept = ++i;
                continue;
            }
            take(i);
            continue;
        }
        if (is_blank(c) || c == '&' || c == '|' || c == '<' || c == '>') break;
        if (c == '"' || (c == '\'' && single_quotes)) {
            quote = c;
            target.kept = ++i;
            continue;
        }
        if (c == '^') {
            const std::size_t caret = i++;
            if (i >= n) break; // a caret at the end escapes nothing
            take(caret);
            continue;
        }
        take(i);
    }
    target.length = i;
    target.open_quote = quote;
    return target;
}

// The target at the start of `text` as the shell reads it: the current code page's lead bytes,
// single quotes while the option single_quote is on.
RedirectTarget read_shell_target(std::string_view text);

// Appends the target `text` (whose reading is `target`) as a rewritten line carries it, so that a
// reader of the grammar above finds the same name in it and ends the target at the blank that
// follows: its bytes as typed up to `kept`, then the quote left open, closed; "" for a target
// that keeps no byte at all.
void append_redirect_target(StrBuffer& out, std::string_view text, const RedirectTarget& target);

} // namespace vosku
