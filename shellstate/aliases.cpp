// The alias table, pass 3 (alias expansion and the statement re-emission) and the alias and
// unalias commands.
#include "shellstate/aliases.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/char_tables.h"
#include "base/line_quoting.h"
#include "base/messages.h"
#include "base/quote_cursor.h"
#include "base/text.h"
#include "platform/state_registry.h"
#include "session/wildcards.h"
#include "statement/arglist.h"
#include "statement/redirect.h"

namespace vosku {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

void append_span(StrBuffer& out, TextSpan span) {
    if (span.length > 0) out.append(span.text, span.length);
}

// Reads a run of decimal digits; values past any possible word count are held at a bound.
int read_number(const char*& p) {
    int n = 0;
    while (is_digit(*p)) {
        if (n < 1000000) n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

// A "*" or "?" outside double quotes, the word read byte by byte.
bool has_wildcard(TextSpan word) {
    for (QuoteCursor walk(word.text, word.text + word.length, {.double_bytes = false});
         !walk.at_end(); walk.step()) {
        const char c = walk.byte();
        if (!walk.quoted() && (c == '*' || c == '?')) return true;
    }
    return false;
}

// An argument of the "+" forms: its wildcard matches, each followed by a blank, or the word
// itself (with conversion: a leading "-" as "/", "/" inside quotes as "\", a "." after a final
// separator).
void append_expanded(const ArgList& args, int index, bool convert, StrBuffer& out) {
    const TextSpan word = args.word(index);
    if (word.length <= 0) return;
    if (has_wildcard(word)) {
        StrBuffer pattern;
        for (int i = 0; i < word.length; ++i)
            if (word.text[i] != '"') pattern.append(word.text[i]);
        std::vector<HeapString> matches = expand_wildcards(pattern.text);
        if (!matches.empty()) {
            sort_names(matches);
            // A match is a name, never a piece of the command: written for the quotes it stands
            // in, or in quotes of its own when the line grammar would read it.
            const bool in_quotes =
                leaves_quote_open({out.text, static_cast<std::size_t>(out.length)});
            for (const HeapString& match : matches) {
                std::string name;
                for (const char* m = match.get(); *m; ++m) {
                    if (is_lead_byte(static_cast<unsigned char>(*m)) && m[1]) {
                        name.append(m, 2);
                        ++m;
                    } else {
                        name += convert && *m == '/' ? '\\' : *m;
                    }
                }
                const std::string written = name_for_line(name, in_quotes);
                out.append(written.data(), static_cast<int>(written.size()));
                out.append(' ');
            }
            return;
        }
    }
    if (!convert) {
        append_span(out, word);
        return;
    }
    for (QuoteCursor walk(word.text, word.text + word.length, {}); !walk.at_end(); walk.step()) {
        const char c = walk.byte();
        if (walk.width() == 2)
            out.append(walk.position(), 2);
        else if (walk.position() == word.text && c == '-')
            out.append('/');
        else
            out.append(walk.quoted() && c == '/' ? '\\' : c);
    }
    const char last = word.text[word.length - 1];
    if (last == '/' || last == '\\') out.append('.');
}

// Argument `index` without its quotes, cut by the path modifier `letter`.
void append_modified(const ArgList& args, int index, char letter, StrBuffer& out) {
    StrBuffer plain;
    copy_argument(args, index, plain, copy_plain);
    std::string_view part;
    if (apply_modifier(std::string_view(plain.text, static_cast<std::size_t>(plain.length)), letter,
                       part))
        out.append(part.data(), static_cast<int>(part.size()));
}

bool is_modifier(char c) {
    switch (c) {
    case 'h':
    case 'H':
    case 't':
    case 'T':
    case 'r':
    case 'R':
    case 'e':
    case 'E':
        return true;
    default:
        return false;
    }
}

// The arguments after `index`, each preceded by a blank, in `mode`.
void append_later(const ArgList& args, int index, unsigned mode, StrBuffer& out) {
    for (int i = index + 1; i < args.count; ++i) {
        out.append(' ');
        copy_argument(args, i, out, mode);
    }
}

void append_later_expanded(const ArgList& args, int index, bool convert, StrBuffer& out) {
    for (int i = index + 1; i < args.count; ++i) {
        out.append(' ');
        append_expanded(args, i, convert, out);
    }
}

// Copies the body of a definition with its double quotes removed (a pair gives one) and
// without the blanks that end it outside quotes.
void append_definition_body(const char* from, const char* to, StrBuffer& out) {
    int keep = out.length;
    QuoteCursor walk(from, to, {});
    while (!walk.at_end()) {
        const char* p = walk.position();
        if (*p == '"') {
            if (p + 1 < to && p[1] == '"') {
                out.append('"');
                walk.step();
                keep = out.length;
            }
            walk.step();
            continue;
        }
        out.append(p, walk.width());
        if (walk.quoted() || *p != ' ') keep = out.length;
        walk.step();
    }
    if (keep < out.length) {
        out.length = keep;
        out.text[keep] = '\0';
    }
}

void list_alias(std::FILE* out, const Alias& alias, bool as_command) {
    if (!as_command) {
        std::fprintf(out, "%s=\"%s\"\n", alias.name, alias.body);
        return;
    }
    std::fprintf(out, "alias %s=\"", alias.name);
    for (const char* p = alias.body; *p; ++p) {
        if (*p == '"') std::fputc('"', out);
        std::fputc(*p, out);
    }
    std::fputs("\"\n", out);
}

} // namespace

namespace {

// The alias table of the process, as the design keeps it.
Hash<Alias> aliases(1024);

void reset_aliases() {
    aliases.clear(true);
}

std::string describe_aliases() {
    std::string out;
    for (HashIterator it(aliases); it.node() != nullptr; it.next())
        out += std::string(out.empty() ? "" : " ") + it.node()->key;
    return out;
}

const StateRecord aliases_record("shellstate/aliases", StateScope::program, reset_aliases,
                                 describe_aliases);

} // namespace

Hash<Alias>& alias_table() {
    return aliases;
}

Alias* make_alias(const char* name, const char* body, std::size_t body_length) {
    const std::size_t name_length = std::strlen(name);
    auto* alias =
        static_cast<Alias*>(std::malloc(offsetof(Alias, name) + name_length + 1 + body_length + 1));
    if (alias == nullptr) return nullptr;
    std::memcpy(alias->name, name, name_length + 1);
    alias->body = alias->name + name_length + 1;
    std::memcpy(alias->body, body, body_length);
    alias->body[body_length] = '\0';
    return alias;
}

const Alias* find_alias(TextSpan name) {
    return alias_table().find(name);
}

bool define_alias(const char* name, const char* body) {
    Alias* alias = make_alias(name, body, std::strlen(body));
    if (alias == nullptr) return false;
    alias_table().remove(name, true);
    if (alias_table().insert(alias->name, alias) != 0) {
        std::free(alias);
        return false;
    }
    return true;
}

void expand_alias_body(const Alias& alias, const ArgList& args, StrBuffer& out) {
    bool took_arguments = false;
    const char* b = alias.body;
    while (*b) {
        if (*b != '%') {
            if (is_lead_byte(static_cast<unsigned char>(*b)) && b[1]) out.append(*b++);
            out.append(*b++);
            continue;
        }
        const char* q = b + 1;
        const bool plus = *q == '+';
        if (plus) ++q;
        const char c = *q;
        if (c == '%') {
            out.append('%');
            b = q + 1;
        } else if (c == '/' || c == '\\') {
            const char last = out.length > 0 ? out.text[out.length - 1] : '\0';
            if (last != '/' && last != '\\') out.append(c);
            b = q + 1;
        } else if (c == '*' || c == '@') {
            if (plus) {
                for (int i = 1; i < args.count; ++i)
                    append_expanded(args, i, c == '@', out);
            } else {
                copy_rest(args, 1, out, c == '*' ? copy_quoted : copy_converted);
            }
            took_arguments = true;
            b = q + 1;
        } else if (is_digit(c)) {
            const int n = read_number(q);
            took_arguments = true;
            if (plus) {
                const bool convert = *q == '@';
                append_expanded(args, n, convert, out);
                if (*q == '*' || *q == '@') {
                    append_later_expanded(args, n, convert, out);
                    ++q;
                }
            } else {
                if (*q == ':' && is_ascii_letter(q[1])) {
                    if (is_modifier(q[1])) {
                        append_modified(args, n, q[1], out);
                        q += 2;
                    } else {
                        append_span(out, args.word(n));
                    }
                } else {
                    copy_argument(args, n, out, copy_plain);
                }
                if ((*q == '*' || *q == '@') && n < args.count) {
                    append_later(args, n, *q == '*' ? copy_plain : copy_quoted, out);
                    ++q;
                } else if (*q == '*' || *q == '@') {
                    ++q;
                }
            }
            b = q;
        } else {
            // Not a form: the "%" (and "+") are dropped, the byte is ordinary text.
            b = q;
        }
    }
    if (!took_arguments) {
        out.append(' ');
        copy_rest(args, 1, out, copy_quoted);
    }
}

namespace {

// A quoted stretch left open runs to the end of the line, so the blank written after the last
// word would become part of it (`cd "My Documents\` would name "My Documents\ "), and the
// redirections written after the words would be read as text: such a quote is closed where the
// typed line ended, ahead of that blank, which leaves every word as it was read. A lead byte that
// ends the text has no second byte and would take the quote for one: it goes.
void close_open_quote(StrBuffer& out, int from) {
    const bool blank = out.length > from && out.text[out.length - 1] == ' ';
    const int end = blank ? out.length - 1 : out.length;
    QuoteCursor walk(out.text + from, out.text + end, {.carets = true});
    const char* last = nullptr;
    for (; !walk.at_end(); walk.step())
        last = walk.position();
    if (!walk.in_double_quotes()) return;
    int keep = end;
    if (last == out.text + end - 1 && is_lead_byte(*last)) --keep;
    out.length = keep;
    out.text[keep] = '\0';
    out.append('"');
    if (blank) out.append(' ');
}

} // namespace

HeapString expand_aliases(const char* line) {
    StrBuffer out;
    expand_aliases_into(line, out);
    return out.detach();
}

void expand_aliases_into(const char* line, StrBuffer& out, PreparedLine* prepared) {
    bool prepares = prepared != nullptr;
    if (prepared != nullptr) prepared->clear();
    const char* position = line;
    int previous_separator = sep_none;
    for (;;) {
        ArgList args(position);
        const int separator = args.parse_statement();
        if (separator < 0) {
            // A redirection without its target: the rest goes on as typed, so that the
            // executor can report it.
            out.append(position);
            prepares = false;
            break;
        }
        // Words written with a blank after each read back as they are unless a word is left
        // open at the end or a ";" after a lone "&" would make one "&;" of them; an empty
        // statement would join its separator to the one before.
        const bool has_redirection = !args.redirections[0].empty() ||
                                     !args.redirections[1].empty() || !args.redirections[2].empty();
        if (args.count == 0 || has_redirection || args.last_word_open ||
            args.count >= ArgList::capacity_step - 1 ||
            (previous_separator == sep_amp && args.words[0].text[0] == ';'))
            prepares = false;
        if (args.count > 0) {
            const int start = out.length;
            const Alias* alias = find_alias(args.word(0));
            if (alias != nullptr) {
                prepares = false;
                expand_alias_body(*alias, args, out);
            } else {
                if (prepares)
                    prepared->statements.push_back(
                        {static_cast<int>(prepared->words.size()), args.count, separator, 0, 0});
                for (int i = 0; i < args.count; ++i) {
                    if (prepares) prepared->words.push_back({out.length, args.words[i].length});
                    append_span(out, args.word(i));
                    out.append(' ');
                }
            }
            if (alias != nullptr || args.last_word_open || has_redirection)
                close_open_quote(out, start);
            append_redirections(args, out);
        }
        if (prepares) {
            prepared->statements.back().separator_offset = out.length;
            prepared->statements.back().separator_length =
                static_cast<int>(args.next - args.separator_start);
        }
        out.append(args.separator_start, static_cast<int>(args.next - args.separator_start));
        previous_separator = separator;
        if (separator == sep_end) break;
        position = args.next;
    }
    if (prepares) prepared->text = out.text;
}

int cmd_alias(Session&, std::FILE*, ArgList& args) {
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "alias");
        return 1;
    }
    if (args.count < 2) {
        for (HashIterator it(alias_table()); it.node() != nullptr; it.next())
            list_alias(out, *static_cast<const Alias*>(it.node()->value), false);
        return 0;
    }
    const TextSpan first = args.word(1);
    if (first.length >= 2 && first.text[0] == '-' && first.text[1] == 's') {
        for (HashIterator it(alias_table()); it.node() != nullptr; it.next())
            list_alias(out, *static_cast<const Alias*>(it.node()->value), true);
        return 0;
    }
    const char* end = args.separator_start;
    const char* p = first.text;
    while (p < end && *p != ' ' && *p != '=')
        ++p;
    StrBuffer name;
    name.append(first.text, static_cast<int>(p - first.text));
    if (p < end && *p == '=') ++p;
    while (p < end && *p == ' ')
        ++p;
    const char* rest = p;
    while (p < end && *p == ' ')
        ++p;
    bool only_blanks = true;
    for (const char* q = rest; q < end; ++q)
        if (*q != ' ') only_blanks = false;
    if (only_blanks) {
        const Alias* alias = alias_table().find(name.text);
        if (alias != nullptr) list_alias(out, *alias, false);
        return 0;
    }
    StrBuffer body;
    append_definition_body(rest, end, body);
    Alias* alias = make_alias(name.text, body.text, static_cast<std::size_t>(body.length));
    if (alias == nullptr) return -1;
    alias_table().remove(name.text, true);
    if (alias_table().insert(alias->name, alias) != 0) {
        std::free(alias);
        return -1;
    }
    return 0;
}

int cmd_unalias(Session&, std::FILE*, ArgList& args) {
    if (args.count < 2) return 0;
    if (alias_table().remove(args.word(1), true) == 0) return 0;
    char name[1024];
    copy_argument(args, 1, SmartPtr(name, sizeof name), copy_plain);
    report(msg_no_such_alias, "unalias", name);
    return 1;
}

} // namespace vosku
