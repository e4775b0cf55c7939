// Pass 5: each statement's command word rewritten for the command processor, background
// prefixes, and the "|&" and "&;" separators.
#include "shellstate/rewrite.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/char_tables.h"
#include "base/options.h"
#include "base/quote_cursor.h"
#include "base/text.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "session/local_variables.h"
#include "shellstate/command_search.h"
#include "shellstate/script_cache.h"
#include "shellstate/scripts.h"
#include "statement/session.h"

namespace vosku {

namespace {

const char start_options[] = "/C /F ";

// Quotes and carets as the command processor reads them.
constexpr QuoteRules command_rules{.carets = true};

// True when the statement at `p` is to run in the background: it is ended by a single "&".
bool is_background(const char* p) {
    for (QuoteCursor walk(p, command_rules); !walk.at_end(); walk.step()) {
        if (walk.quoted() || walk.escaped()) continue;
        const char* q = walk.position();
        if (*q == '>' && q[1] == '&') {
            walk.step(); // the "&" belongs to the redirection
        } else if (*q == '|') {
            return false;
        } else if (*q == '&') {
            ++q;
            while (is_blank(*q))
                ++q;
            return *q != '&' && *q != ';';
        }
    }
    return false;
}

// End of the command word at `p`: the first blank, "&", "|" or terminator outside quotes.
const char* word_end(const char* p) {
    QuoteCursor walk(p, command_rules);
    for (; !walk.at_end(); walk.step()) {
        if (walk.quoted() || walk.escaped()) continue;
        const char c = walk.byte();
        if (is_blank(c) || c == '&' || c == '|') break;
    }
    return walk.position();
}

// End of the statement's text at `p`: the next "&" or "|" outside quotes (a ">&" and an
// escaped "^&" belong to the statement).
const char* statement_end(const char* p) {
    QuoteCursor walk(p, command_rules);
    for (; !walk.at_end(); walk.step()) {
        if (walk.quoted() || walk.escaped()) continue;
        const char* q = walk.position();
        if (*q == '&' || *q == '|') break;
        if (*q == '>' && q[1] == '&') walk.step();
    }
    return walk.position();
}

// Appends the text with `from` turned into `to` outside double quotes (carets not read).
void append_converted(StrBuffer& out, const char* p, const char* end, char from, char to) {
    for (QuoteCursor walk(p, end, {}); !walk.at_end(); walk.step()) {
        const char c = walk.byte();
        if (walk.width() == 2)
            out.append(walk.position(), 2);
        else
            out.append(!walk.quoted() && c == from ? to : c);
    }
}

void append_backslashed(StrBuffer& out, const char* p, const char* end) {
    append_converted(out, p, end, '/', '\\');
}

// A found script's path with "/" separators; in double quotes when it holds a blank, so that the
// interpreter gets it as one argument.
void append_slashed(StrBuffer& out, const char* p) {
    const bool blank = std::strpbrk(p, " \t") != nullptr;
    if (blank) out.append('"');
    append_converted(out, p, p + std::strlen(p), '\\', '/');
    if (blank) out.append('"');
}

// A found script's path as the interpreter is to get it: a drive-relative "D:name" is made
// absolute from that drive's current directory, since the host program cannot resolve it.
void append_script_path(StrBuffer& out, const char* path) {
    const bool drive_relative = is_ascii_letter(path[0]) && path[1] == ':' && path[2] != '\\' &&
                                path[2] != '/' && path[2] != '\0';
    char absolute[command_path_size];
    if (drive_relative && sys_abspath(absolute, path, sizeof absolute) == NO_ERROR)
        append_slashed(out, absolute);
    else
        append_slashed(out, path);
}

// An interpreter command with the backslash conversion. A program named from the root ("\bin\sh",
// a host path from the "#!" line) gets the drive that holds it when that is not the current
// drive, where the root alone would name another directory.
void append_interpreter(StrBuffer& out, const char* command) {
    const char* end = command + std::strlen(command);
    const char* program_end = command;
    while (program_end < end && !is_blank(*program_end))
        ++program_end;
    if (command[0] == '\\' && command[1] != '\\') {
        std::string host(command, program_end);
        for (char& c : host)
            if (c == '\\') c = '/';
        std::string os2;
        if (from_host(host.c_str(), os2) == NO_ERROR && os2.size() > 2 &&
            (os2[0] != current_drive() ||
             os2.compare(2, std::string::npos, command, program_end - command) != 0)) {
            out.append(os2.c_str());
            append_backslashed(out, program_end, end);
            return;
        }
    }
    append_backslashed(out, command, end);
}

// The word without its double quotes, for the questions asked about the file it names.
void unquoted(const char* p, const char* end, StrBuffer& out) {
    for (; p < end; ++p)
        if (*p != '"') out.append(*p);
}

// True when the word's name part ends in ".class" (any case); `dot` receives its dot.
bool is_java_class(const char* p, const char* end, const char** dot) {
    const char* name = p;
    for (const char* q = p; q < end; q = next_char(q))
        if (*q == '\\' || *q == '/' || *q == ':') name = q + 1;
    const char* last_dot = nullptr;
    for (const char* q = name; q < end; q = next_char(q))
        if (*q == '.' && q != name) last_dot = q;
    if (last_dot == nullptr || end - last_dot != 6) return false;
    if (compare_nocase(last_dot, ".class", 6) != 0) return false;
    *dot = last_dot;
    return true;
}

// Rewrites one statement's command word (at `word`, up to `end`) and copies its rest (up to
// `rest_end`). `close` asks for the start options of a new session that closes at its end.
void rewrite_statement(Session& session, StrBuffer& out, const char* word, const char* end,
                       const char* rest_end, bool close) {
    const char* rest = end;
    const int rest_length = static_cast<int>(rest_end - rest);
    // The word without its quotes, made only for the questions that need it.
    auto is_window_program = [word, end]() {
        StrBuffer name;
        unquoted(word, end, name);
        return application_type(name.text) == 2;
    };
    if (!shell_options.script) {
        if (close && is_window_program()) out.append(start_options);
        out.append(word, static_cast<int>(end - word));
        out.append(rest, rest_length);
        return;
    }
    if (is_builtin(session.builtins, TextSpan(word, static_cast<int>(end - word)))) {
        append_backslashed(out, word, end);
        out.append(rest, rest_length);
        return;
    }
    const char* dot = nullptr;
    if (is_java_class(word, end, &dot)) {
        out.append("java ");
        const char* options = session.variables.get("JAVAOPT");
        if (options != nullptr && *options) {
            out.append(options);
            out.append(' ');
        }
        out.append(word, static_cast<int>(dot - word));
        out.append(' ');
        out.append(rest, rest_length);
        return;
    }
    StrBuffer typed;
    typed.append(word, static_cast<int>(end - word));
    char path[command_path_size];
    const int kind = search_command(session.variables, typed.text, "SCRIPTPATH", path, sizeof path);
    // The full path of what the search found: the cache holds it, and a record serves only while
    // the word still finds that very file (after a cd, or once the file is gone, it is read anew).
    char full[command_path_size] = "";
    auto full_path = [&]() -> const char* {
        if (full[0] != '\0') return full;
        if (kind == kind_not_found || sys_fullpath(full, path, sizeof full) != NO_ERROR) {
            full[0] = '\0';
            return nullptr;
        }
        return full;
    };
    if (shell_options.script_cache) {
        if (const ScriptCache* cached = script_cache_lookup(typed.text)) {
            const char* found = full_path();
            if (found != nullptr && std::strcmp(cached->path, found) == 0) {
                if (shell_options.debug) {
                    std::fflush(stdout);
                    std::fputs("Script cache hit\n", stderr);
                    std::fflush(stderr);
                }
                if (close) out.append(start_options);
                append_interpreter(out, cached->interpreter);
                out.append(' ');
                append_script_path(out, path);
                // The blank the first, searched run put after the path: both runs give one line.
                out.append(' ');
                out.append(rest, rest_length);
                return;
            }
            script_cache_forget(typed.text);
        }
    }
    if (kind == kind_com) {
        if (HeapString header = read_script_header(path)) {
            StrBuffer arguments;
            arguments.append(rest, rest_length);
            expand_header_template(header.get(), path, arguments.text, out);
            return;
        }
    }
    if (kind == kind_other) {
        if (HeapString interpreter = read_interpreter(session.variables, path)) {
            if (close) out.append(start_options);
            const char* command = interpreter.get();
            append_interpreter(out, command);
            out.append(' ');
            append_script_path(out, path);
            out.append(' ');
            const char* found = shell_options.script_cache ? full_path() : nullptr;
            if (found != nullptr) {
                HeapString key = heap_copy(typed.text);
                HeapString value = heap_copy(command);
                HeapString where = heap_copy(found);
                script_cache_store(key.release(), value.release(), where.release());
            }
            out.append(rest, rest_length);
            return;
        }
    }
    if (close && (kind == kind_cmd || is_window_program())) out.append(start_options);
    append_backslashed(out, word, end);
    out.append(rest, rest_length);
}

} // namespace

// True when the line is one statement that the pass copies byte for byte: no "&" or "|", and a
// command word that is a built-in without "/" (or any word when scripts are not searched).
bool rewrite_leaves_unchanged(Session& session, const char* line) {
    if (*line == '\0' || std::strpbrk(line, "&|") != nullptr) return false;
    const char* word = line;
    while (is_blank(*word))
        ++word;
    const char* end = word_end(word);
    if (end == word || !shell_options.script) return true;
    for (const char* q = word; q < end; ++q)
        if (*q == '/') return false;
    return is_builtin(session.builtins, TextSpan(word, static_cast<int>(end - word)));
}

HeapString rewrite_commands(Session& session, const char* line) {
    if (rewrite_leaves_unchanged(session, line)) return heap_copy(line);
    StrBuffer out;
    const char* p = line;
    while (*p) {
        while (is_blank(*p))
            out.append(*p++);
        bool close = false;
        const char* end = word_end(p);
        // A statement without a command gets no prefix: there is nothing to start.
        if ((shell_options.amp_start || shell_options.amp_detach) && end > p && is_background(p)) {
            if (shell_options.amp_detach) {
                out.append("detach ");
            } else {
                out.append("start ");
                close = shell_options.auto_close != 0;
            }
        }
        const char* rest_end = statement_end(end);
        if (end > p) {
            rewrite_statement(session, out, p, end, rest_end, close);
        } else {
            out.append(p, static_cast<int>(rest_end - p));
        }
        p = rest_end;
        if (*p == '\0') break;
        if (p[0] == '|' && p[1] == '&') {
            out.append("2>&1 |");
            p += 2;
        } else if (p[0] == '&' && p[1] == '&') {
            out.append("&&");
            p += 2;
        } else if (p[0] == '&' && p[1] == ';') {
            out.append('&');
            p += 2;
        } else {
            out.append(*p++);
        }
    }
    return out.detach();
}

} // namespace vosku
