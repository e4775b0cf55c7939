// The history list, pass 1 (history references and the cd/dir blank) and the history built-in.
#include "shellstate/history.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/chunk_pool.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/quote_cursor.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/state_registry.h"
#include "shellstate/history_file.h"
#include "shellstate/recall_list.h"
#include "statement/arglist.h"
#include "statement/redirect.h"

namespace vosku {

namespace {

// The history list, process-wide as the design keeps it (the one list the recall keys, `history`
// and the "!" references of every line read).
struct HistoryList {
    HistoryNode* newest = nullptr;
    int entry_count = 0;
    // The entries, each in one block of the pool: nothing is removed but all at once.
    ChunkPool pool;
};

// Never destroyed, so that the list stays readable to the end of the process.
Lasting<HistoryList> history;

// Back to the empty list of a fresh start, the pool given back whatever the recall list shows:
// a reset runs only where nothing of either list is in use, and the recall list's own reset
// drops its nodes without reading their texts.
void reset_history() {
    history->pool.release();
    history->newest = nullptr;
    history->entry_count = 0;
}

std::string describe_history() {
    return std::to_string(history->entry_count) + " entries";
}

const StateRecord history_record("shellstate/history", StateScope::program, reset_history,
                                 describe_history);

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a run of decimal digits at `p` (at least one); a value past the largest entry number
// is held at a bound that finds nothing.
long read_number(const char*& p) {
    long n = 0;
    while (is_digit(*p)) {
        if (n < 100000000) n = n * 10 + (*p - '0');
        ++p;
    }
    return n;
}

void append_span(StrBuffer& out, TextSpan span) {
    if (span.length > 0) out.append(span.text, span.length);
}

// Applies the word designator at `p` (the byte after the event, or after its ":") to `entry`
// and returns the position after it.
const char* apply_designator(const char* p, const char* entry, StrBuffer& out) {
    ArgList args(entry);
    args.parse_statement();
    const int count = args.count;
    const int last = count - 1;
    switch (*p) {
    case '$':
        if (count > 0) append_span(out, args.word(last));
        return p + 1;
    case '^':
        if (count >= 2) append_span(out, args.word(1));
        return p + 1;
    case '*':
        for (int i = 1; i < count; ++i) {
            append_span(out, args.word(i));
            out.append(' ');
        }
        return p + 1;
    case '-':
        if (is_digit(p[1])) {
            ++p;
            long n = read_number(p);
            for (long i = 0; i <= n && i < count; ++i) {
                append_span(out, args.word(static_cast<int>(i)));
                out.append(' ');
            }
            return p;
        }
        break;
    default:
        if (is_digit(*p)) {
            long n = read_number(p);
            if (n < count) append_span(out, args.word(static_cast<int>(n)));
            if (*p != '-') return p;
            ++p;
            long m = last;
            if (is_digit(*p)) {
                m = read_number(p);
                if (m > last) m = last;
            }
            for (long i = n + 1; i <= m; ++i) {
                out.append(' ');
                append_span(out, args.word(static_cast<int>(i)));
            }
            return p;
        }
        break;
    }
    // Not a designator: the whole entry, the byte stays in the line.
    out.append(entry);
    return p;
}

// Substitutes the history reference whose "!" is at `p`; returns the position after it.
const char* substitute_reference(const char* p, StrBuffer& out) {
    const char* bang = p++;
    const HistoryNode* event = nullptr;
    // What error 35 names when the event is missing.
    const char* prefix = nullptr;
    StrBuffer search;
    if (*p == '!') {
        ++p;
        event = history_newest();
        prefix = "!";
    } else if (*p == '*' || *p == '$' || *p == ':' || *p == '^') {
        event = history_newest();
        prefix = "!";
    } else {
        bool relative = false;
        if (*p == '-') {
            relative = true;
            ++p;
        }
        if (is_digit(*p)) {
            long n = read_number(p);
            event = relative ? event_by_offset(n > 0 ? n - 1 : 0) : event_by_number(n);
            prefix = bang;
        } else if (*p == '?') {
            const char* start = ++p;
            while (*p && *p != '?')
                ++p;
            search.append(start, static_cast<int>(p - start));
            if (*p == '?') ++p;
            event = event_by_substring(search.text);
            prefix = search.text;
        } else {
            const char* start = p;
            while (*p && *p != ' ')
                ++p;
            search.append(start, static_cast<int>(p - start));
            event = event_by_prefix(search.text, static_cast<std::size_t>(search.length));
            prefix = search.text;
        }
    }
    const bool designated = *p == '*' || *p == '$' || *p == '^' || *p == ':';
    if (event == nullptr) {
        report(msg_event_not_found, prefix);
        // The designator belongs to the reference: it goes too.
        if (!designated) return p;
        if (*p == ':') ++p;
        StrBuffer dropped;
        return apply_designator(p, "", dropped);
    }
    if (!designated) {
        out.append(event->text);
        return p;
    }
    if (*p == ':') ++p;
    return apply_designator(p, event->text, out);
}

// True when a "!" at this quote state may start a reference in the middle of the line.
bool reference_allowed(bool in_double, bool in_single) {
    if (!shell_options.anywhere_history) return false;
    if (shell_options.history_in_doublequote) return !in_single;
    return !in_single && !in_double;
}

// Length of ">!", ">&!", ">>!" or ">>&!" at `p`, else 0.
int forced_redirection_length(const char* p) {
    int i = 1;
    if (p[i] == '>') ++i;
    if (p[i] == '&') ++i;
    return p[i] == '!' ? i + 1 : 0;
}

// "cd" or "dir" (any case) at `p` directly followed by ".", "\" or "/": the word's length.
int glued_directory_command(const char* p) {
    auto is_glue = [](char c) { return c == '.' || c == '\\' || c == '/'; };
    if (starts_with_ascii_nocase(p, "cd") && is_glue(p[2])) return 2;
    if (starts_with_ascii_nocase(p, "dir") && is_glue(p[3])) return 3;
    return 0;
}

} // namespace

namespace {

// Records `text` unless it is blank, and makes it the newest recall entry.
void record(const char* text) {
    bool blank = true;
    for (const char* q = text; *q; ++q)
        if (!is_blank(*q)) {
            blank = false;
            break;
        }
    if (blank) return;
    // The recall entry shows the history entry's own text.
    if (const char* kept = history_keep(text, std::strlen(text)))
        recall_list().replace_newest_kept(kept);
}

} // namespace

bool history_records_unchanged(const char* line) {
    // Without a "!" and a glued cd/dir the pass copies the line byte for byte.
    if (*line == '\0' || std::strchr(line, '!') != nullptr || glued_directory_command(line) != 0)
        return false;
    record(line);
    return true;
}

HeapString history_substitute(const char* line) {
    if (history_records_unchanged(line)) return heap_copy(line);
    StrBuffer out;
    const char* p = line;
    bool echo = false;
    if (*p == '!') {
        p = substitute_reference(p, out);
        echo = true;
    }
    if (int n = glued_directory_command(p)) {
        out.append(p, n);
        out.append(' ');
        p += n;
    }
    // Single quotes quote here whatever the option single_quote says.
    QuoteCursor walk(p, {.single_quotes = true});
    while (!walk.at_end()) {
        const char* q = walk.position();
        if (*q == '>') {
            if (int n = forced_redirection_length(q)) {
                out.append(q, n);
                walk.skip_to(q + n);
                continue;
            }
        } else if (*q == '!' &&
                   reference_allowed(walk.in_double_quotes(), walk.in_single_quotes())) {
            walk.skip_to(substitute_reference(q, out));
            continue;
        }
        out.append(q, walk.width());
        walk.step();
    }
    if (echo) {
        print_visible(out.text, stdout);
        std::fputc('\n', stdout);
    }
    record(out.text);
    return out.detach();
}

bool history_append(const char* text) {
    return history_keep(text, std::strlen(text)) != nullptr;
}

const char* history_keep(const char* text, std::size_t length) {
    // One block of the pool: the links, then the text.
    auto* node = static_cast<HistoryNode*>(
        history->pool.allocate(offsetof(HistoryNode, text) + length + 1));
    if (node == nullptr) return nullptr;
    std::memcpy(node->text, text, length);
    node->text[length] = '\0';
    node->older = history->newest;
    history->newest = node;
    ++history->entry_count;
    return node->text;
}

void history_clear() {
    // The recall list may still show texts of the pool (the entries of a history file loaded
    // before): the pool then stays, else its chunks go with the entries.
    if (recall_list().newest() == nullptr) history->pool.release();
    history->newest = nullptr;
    history->entry_count = 0;
}

int history_count() {
    return history->entry_count;
}

const HistoryNode* history_newest() {
    return history->newest;
}

const HistoryNode* event_by_number(long n) {
    if (n < 1) n = 1;
    if (n > history->entry_count) return nullptr;
    return event_by_offset(history->entry_count - n);
}

const HistoryNode* event_by_offset(long k) {
    if (k < 0 || k >= history->entry_count) return nullptr;
    const HistoryNode* node = history->newest;
    while (k-- > 0)
        node = node->older;
    return node;
}

const HistoryNode* event_by_prefix(const char* text, std::size_t length) {
    for (const HistoryNode* node = history->newest; node != nullptr; node = node->older)
        if (node->text[0] == text[0] && std::strncmp(node->text, text, length) == 0) return node;
    return nullptr;
}

const HistoryNode* event_by_substring(const char* text) {
    for (const HistoryNode* node = history->newest; node != nullptr; node = node->older)
        if (std::strstr(node->text, text) != nullptr) return node;
    return nullptr;
}

namespace {

// Appends `text` as a terminal shows it: every byte 1 to 31 as "^" and the byte + 64.
void append_visible(std::string& out, const char* text) {
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 1 && c <= 31) {
            out += '^';
            out += static_cast<char>(c + 64);
        } else {
            out += static_cast<char>(c);
        }
    }
}

} // namespace

void print_visible(const char* text, std::FILE* stream) {
    if (!sys_isatty(stream)) {
        std::fputs(text, stream);
        return;
    }
    std::string shown;
    append_visible(shown, text);
    std::fwrite(shown.data(), 1, shown.size(), stream);
}

int cmd_history(Session&, std::FILE*, ArgList& args) {
    long n = 0;
    if (args.count > 1) {
        StrBuffer number;
        copy_argument(args, 1, number, copy_plain);
        n = std::strtol(number.text, nullptr, 10);
    }
    if (n < 1 || n > history->entry_count) n = history->entry_count;
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "history");
        return 1;
    }
    long number = history->entry_count - n + 1;
    const bool terminal = sys_isatty(out);
    // The listing is gathered into large blocks, each written at once.
    constexpr std::size_t block = 64 * 1024;
    std::string listing;
    listing.reserve(block + 256);
    // The n newest entries are listed oldest first: their links are turned round to point at
    // the newer entry, and turned back while the walk lists them.
    HistoryNode* oldest_listed = nullptr;
    HistoryNode* newer = nullptr;
    HistoryNode* node = history->newest;
    for (long i = 0; i < n; ++i) {
        HistoryNode* older = node->older;
        node->older = newer;
        newer = node;
        oldest_listed = node;
        node = older;
    }
    HistoryNode* older = node; // what the oldest listed entry links to again
    node = oldest_listed;
    // Turns the rest back: a listing that ends early (memory short) leaves the list as it was.
    auto turn_back = [&] {
        HistoryNode* next = node->older;
        node->older = older;
        older = node;
        node = next;
    };
    ScopeGuard restore([&] {
        while (node != nullptr)
            turn_back();
    });
    while (node != nullptr) {
        if (terminal) {
            append_history_number(listing, number++);
            append_visible(listing, node->text);
            listing += '\n';
        } else {
            // A file or a pipe gets the records that source -h reads back.
            append_history_entry(listing, number++, node->text);
        }
        if (listing.size() >= block) {
            std::fwrite(listing.data(), 1, listing.size(), out);
            listing.clear();
        }
        turn_back();
    }
    std::fwrite(listing.data(), 1, listing.size(), out);
    return 0;
}

} // namespace vosku
