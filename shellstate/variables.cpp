// The "%" references, pass 2 and the let command.
#include "shellstate/variables.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/quote_cursor.h"
#include "base/text.h"
#include "session/local_variables.h"
#include "session/wildcards.h"
#include "statement/arglist.h"
#include "statement/redirect.h"
#include "statement/session.h"

namespace vosku {

void append_variable(const LocalVariables& variables, const char* reference, StrBuffer& out) {
    const char* colon = std::strchr(reference, ':');
    if (colon != nullptr && colon[1] != '\0') {
        std::string_view name(reference, static_cast<std::size_t>(colon - reference));
        char small[128];
        HeapString large;
        char* copy = small;
        if (name.size() >= sizeof(small)) {
            large.reset(static_cast<char*>(std::malloc(name.size() + 1)));
            if (!large) throw StrBuffer::MallocError();
            copy = large.get();
        }
        std::memcpy(copy, name.data(), name.size());
        copy[name.size()] = '\0';
        const char* value = variables.get(copy);
        if (value == nullptr) return;
        std::string_view part;
        if (colon[2] == '\0' && apply_modifier(value, colon[1], part)) {
            out.append(part.data(), static_cast<int>(part.size()));
            return;
        }
    }
    out.append(variables.get(reference));
}

// True when the pass would copy `line` byte for byte: nothing in it starts a reference, a
// "&;" separator, a dot run or a home directory, and no "@" leads it.
bool variables_leave_unchanged(const char* line) {
    if (*line == '\0' || *line == '@') return false;
    for (const char* p = std::strpbrk(line, "%;~."); p != nullptr;
         p = std::strpbrk(p + 1, "%;~.")) {
        const char c = *p;
        if (c == '%' || (c == ';' && shell_options.semicolon) ||
            (c == '~' && shell_options.tilda_home) ||
            (c == '.' && shell_options.dots && p[1] == '.' && p[2] == '.'))
            return false;
    }
    return true;
}

namespace {

// A byte that starts no form of the pass and opens or closes no quote.
bool copied_as_it_stands(char c) {
    switch (c) {
    case '\0':
    case '%':
    case ';':
    case '.':
    case '~':
    case '"':
    case '\'':
        return false;
    default:
        return !is_lead_byte(c);
    }
}

} // namespace

HeapString expand_variables(const LocalVariables& variables, const char* line) {
    if (variables_leave_unchanged(line)) return heap_copy(line);
    StrBuffer out;
    expand_variables_into(variables, line, out);
    return out.detach();
}

void expand_variables_into(const LocalVariables& variables, const char* line, StrBuffer& out) {
    if (variables_leave_unchanged(line)) {
        out.append(line);
        return;
    }
    QuoteCursor walk(*line == '@' ? line + 1 : line,
                     {.single_quotes = shell_options.single_quote != 0});
    unsigned char previous = ' ';
    StrBuffer name;
    while (!walk.at_end()) {
        const char* p = walk.position();
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '%' && !walk.in_double_quotes() && std::strchr(p + 1, '%') == nullptr) {
            // No "%" closes this one: it is copied as typed, so that "100% > f" keeps its
            // redirection (a "%" that ends the line is the same single "%").
            out.append('%');
            previous = '%';
            walk.step();
            continue;
        }
        if (c == '%' && !walk.in_double_quotes()) {
            // References are read inside single quotes too.
            ++p;
            if (name.length > 0) {
                name.length = 0;
                name.text[0] = '\0';
            }
            bool closed = false;
            unsigned char last_name_byte = '%';
            while (*p != '\0') {
                if (*p == '%') {
                    closed = true;
                    ++p;
                    break;
                }
                const char* after = next_char(p);
                if (after - p == 2) {
                    name.append(p, 2);
                    last_name_byte = static_cast<unsigned char>(p[1]);
                } else {
                    last_name_byte = static_cast<unsigned char>(upper_map[(unsigned char)*p]);
                    name.append(static_cast<char>(last_name_byte));
                }
                p = after;
            }
            if (name.length == 0) {
                out.append('%');
            } else {
                append_variable(variables, name.text, out);
            }
            previous = closed ? '%' : last_name_byte;
            walk.skip_to(p);
            continue;
        }
        const bool quoted = walk.quoted();
        if (c == ';' && !quoted && shell_options.semicolon && is_blank(previous)) {
            out.append("&;");
            walk.step();
            continue;
        }
        if (c == '.' && !quoted && shell_options.dots && is_blank(previous) && p[1] == '.' &&
            p[2] == '.') {
            int run = 0;
            while (p[run] == '.')
                ++run;
            for (int i = 1; i < run; ++i) {
                if (i > 1) out.append('\\');
                out.append("..");
            }
            walk.skip_to(p + run);
            continue;
        }
        // Without a home directory the form stays as typed: an empty replacement would make
        // "~\x" the root of the drive.
        const char* home = c == '~' ? variables.get("HOME") : nullptr;
        if (c == '~' && !quoted && shell_options.tilda_home && is_blank(previous) &&
            (p[1] == '\\' || p[1] == '/' || shell_options.tilda_without_root) &&
            (p[1] == ':' || (home != nullptr && home[0] != '\0'))) {
            ++p;
            walk.skip_to(p);
            if (*p == ':') {
                const char* system_ini = variables.get("SYSTEM_INI");
                out.append(system_ini != nullptr && system_ini[0] != '\0' ? system_ini[0] : '?');
                previous = '~';
                continue;
            }
            out.append(home);
            previous = '~';
            unsigned char next = static_cast<unsigned char>(*p);
            if ((next < 0x80 && std::isalnum(next)) || is_lead_byte(next)) {
                char separator = static_cast<char>(shell_options.complete_tail_slash);
                out.append(separator);
                out.append("..");
                out.append(separator);
                previous = static_cast<unsigned char>(separator);
            }
            if (shell_options.slash_to_backslash_after_tilda) {
                for (; !walk.at_end() && !is_blank(walk.byte()); walk.step()) {
                    const char* q = walk.position();
                    if (walk.width() == 2) {
                        out.append(q, 2);
                        previous = static_cast<unsigned char>(q[1]);
                    } else {
                        const char b = *q == '/' ? '\\' : *q;
                        out.append(b);
                        previous = static_cast<unsigned char>(b);
                    }
                }
            }
            continue;
        }
        if (walk.width() == 2) {
            out.append(p, 2);
            previous = static_cast<unsigned char>(p[1]);
            walk.step();
            continue;
        }
        out.append(static_cast<char>(c));
        previous = c;
        walk.step();
        // A run of bytes after it that start no form and change no quotes is copied at once.
        const char* from = walk.position();
        const char* run = from;
        while (copied_as_it_stands(*run))
            ++run;
        if (run != from) {
            out.append(from, static_cast<int>(run - from));
            previous = static_cast<unsigned char>(run[-1]);
            walk.skip_to(run);
        }
    }
}

} // namespace vosku

namespace vosku {

namespace {

void list_variable(const LocalVar& variable, void* context) {
    std::fprintf(static_cast<std::FILE*>(context), "%s=%s\n", variable.name, variable.value);
}

} // namespace

int cmd_let(Session& session, std::FILE*, ArgList& args) {
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "let");
        return 1;
    }
    if (args.count <= 1) {
        session.variables.for_each(list_variable, out);
        return 0;
    }
    for (int i = 1; i < args.count; ++i) {
        StrBuffer argument;
        copy_argument(args, i, argument, copy_plain);
        if (argument.length == 0) continue;
        char* text = argument.text;
        char* equals = std::strchr(text, '=');
        if (equals == nullptr) {
            UpperName name(text);
            const char* value = session.variables.get_local(name.get());
            std::fprintf(out, "%s=%s\n", name.get(), value != nullptr ? value : "");
            continue;
        }
        if (equals == text) continue; // no name
        *equals = '\0';
        session.variables.set(text, equals[1] == '\0' ? nullptr : equals + 1);
    }
    return 0;
}

} // namespace vosku
