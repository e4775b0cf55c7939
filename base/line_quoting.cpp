// Quoting the names the shell writes into command lines.
#include "base/line_quoting.h"

#include "base/char_tables.h"
#include "base/options.h"
#include "base/quote_cursor.h"
#include "base/text.h"

namespace vosku {

namespace {

// Bytes with a meaning anywhere in a word: separators, pipes, redirections, the caret, the
// variable and history signs, the quotes and the back-quote.
constexpr std::string_view line_bytes = "&|<>^()%!;\"'`";

// Whether each byte value is a blank or one of the line bytes: one look-up a byte.
struct QuotedBytes {
    bool quoted[256] = {};
    constexpr QuotedBytes() {
        for (int c = 0; c < 256; ++c)
            quoted[c] = is_blank(static_cast<char>(c)) ||
                        line_bytes.find(static_cast<char>(c)) != std::string_view::npos;
    }
};
constexpr QuotedBytes quoted_bytes;

} // namespace

bool needs_quotes(std::string_view name) {
    if (name.empty()) return false;
    const char first = name.front();
    if (first == '~' || first == '#' || first == '@' || name.starts_with("...")) return true;
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        // A trail byte may have the value of any of these bytes: it is no character of its own.
        if (is_lead_byte(c) && i + 1 < name.size()) {
            i += 2;
            continue;
        }
        if (quoted_bytes.quoted[static_cast<unsigned char>(c)]) return true;
        ++i;
    }
    return false;
}

bool leaves_quote_open(std::string_view text) {
    QuoteCursor walk(text.data(), text.data() + text.size(), {.carets = true});
    while (!walk.at_end())
        walk.step();
    return walk.in_double_quotes();
}

std::string inside_quotes(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        if (is_lead_byte(c) && i + 1 < name.size()) {
            out.append(name.substr(i, 2));
            i += 2;
            continue;
        }
        if (c == '"' || (c == '`' && shell_options.backquote)) out += c;
        out += c;
        ++i;
    }
    return out;
}

std::string name_for_line(std::string_view name, bool in_quotes) {
    if (in_quotes) return inside_quotes(name);
    if (!needs_quotes(name)) return std::string(name);
    // Quotes alone: between quotes they would all run together, and the shell takes every two
    // quotes in a row for one; a caret before each says the same to both readers.
    if (name.find_first_not_of('"') == std::string_view::npos) {
        std::string out;
        for (std::size_t i = 0; i < name.size(); ++i)
            out += "^\"";
        return out;
    }
    return '"' + inside_quotes(name) + '"';
}

} // namespace vosku
