// Completion candidates: the word before the cursor, its directory and prefix, and the names
// gathered from directories, the command-name cache and wildcard patterns.
#include "editor/candidates.h"

#include "base/char_tables.h"
#include "base/options.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "editor/edlin.h"
#include "platform/files.h"
#include "session/directory_names.h"
#include "session/local_variables.h"
#include "shellstate/command_cache.h"
#include "statement/session.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace vosku {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool listed(const char* stop, char c) {
    return stop != nullptr && c != 0 && std::strchr(stop, c) != nullptr;
}

// True when name begins with prefix (plen bytes), ASCII letters folded and double-byte
// characters compared exactly.
bool begins_with(const char* name, int name_len, const char* prefix, int plen) {
    return name_len >= plen && compare_nocase(name, prefix, plen) == 0;
}

// Bounded copy into a candidate text; false when it did not fit.
bool append_text(char* dst, int& at, const char* src, int n) {
    if (n < 0 || at + n >= candidate_text_size) return false;
    std::memcpy(dst + at, src, static_cast<std::size_t>(n));
    at += n;
    dst[at] = 0;
    return true;
}

bool append_text(char* dst, int& at, const char* src) {
    return append_text(dst, at, src, static_cast<int>(std::strlen(src)));
}

// A file the command processor can start: one of the extensions, or (as Linux programs have
// none) a file the user may execute.
bool runnable(const char* dir, const char* name, const char* const* extensions) {
    if (has_extension(name, extensions)) return true;
    std::string path(dir);
    path += '\\';
    path += name;
    FileStatus status;
    return sys_stat(path.c_str(), status) == 0 && status.is_executable;
}

// Whether a directory's entry is a file candidate of the list by its name and attributes: not
// "." and no name beginning with "..", the prefix ignoring case, hidden entries only under
// complete_hidden and names ending in "~" only under complete_tilda.
bool file_candidate(const CandidateList& list, const char* name, int length, unsigned attributes) {
    if (name[0] == '.' && (name[1] == '\0' || name[1] == '.')) return false;
    if (!begins_with(name, length, list.prefix, list.prefix_len)) return false;
    if ((attributes & attr_hidden) != 0 && !shell_options.complete_hidden) return false;
    return !(length > 0 && name[length - 1] == '~' && !shell_options.complete_tilda);
}

FileEntry* make_name_entry(const char* name, int length) {
    auto* entry = static_cast<FileEntry*>(
        std::calloc(1, sizeof(FileEntry) + static_cast<std::size_t>(length) + 1));
    if (entry == nullptr) return nullptr;
    entry->name_length = static_cast<std::uint32_t>(length);
    std::memcpy(entry->name(), name, static_cast<std::size_t>(length));
    entry->name()[length] = 0;
    return entry;
}

void add_entry(CandidateList& list, FileEntry* entry) {
    list.add(entry);
    if (static_cast<int>(entry->name_length) > list.max_len)
        list.max_len = static_cast<int>(entry->name_length);
}

void start_list(CandidateList& list, int kind) {
    list.clear();
    list.kind = kind;
    list.max_len = 0;
}

} // namespace

int word_start(const char* line, const unsigned char* kind, int len, int pos, const char* stop) {
    if (pos > len) pos = len;
    auto unit = [&](int i) {
        if (kind != nullptr) return kind[i] == KIND_LEAD && i + 1 < len ? 2 : 1;
        return is_lead_byte(static_cast<unsigned char>(line[i])) && i + 1 < len ? 2 : 1;
    };
    int start = 0;
    int i = 0;
    for (;;) {
        if (i >= pos) return start;
        while (i < pos && is_space(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= pos) return pos; // white space up to the cursor: an empty word there
        // Redirection signs before a word are no part of it (">>name" too).
        if (line[i] == '<' || line[i] == '>') {
            while (i < pos && (line[i] == '<' || line[i] == '>'))
                ++i;
        } else if (listed(stop, line[i])) {
            ++i;
        }
        start = i;
        while (i < pos && !is_space(static_cast<unsigned char>(line[i]))) {
            char c = line[i];
            if (listed(stop, c) && i + 1 < len) {
                ++i;
                start = i;
            } else if (c == '"') {
                ++i;
                while (i < len && line[i] != '"')
                    i += unit(i);
                if (i < len) ++i;
            } else {
                i += unit(i);
            }
        }
    }
}

char split_word(const Session& session, CandidateList& list, const char* word) {
    list.overlong = false;
    list.separator = 0;
    int last = -1;
    for (const char* p = word; *p; p = next_char(p))
        if (*p == '\\' || *p == '/' || *p == ':') last = static_cast<int>(p - word);
    if (last < 0 && word[0] == '~') last = 0;
    int at = 0;
    if (last < 0) {
        append_text(list.dir, at, ".");
        int n = 0;
        list.overlong = !append_text(list.prefix, n, word);
        list.prefix_len = n;
        return 0;
    }
    const char* rest = word; // what follows the rewritten beginning, up to the separator
    bool ok = true;
    if (word[0] == '~' && (is_separator(word[1]) || shell_options.tilda_without_root)) {
        if (word[1] == ':') {
            const char* ini = session.variables.get("SYSTEM_INI");
            if (ini != nullptr && ini[0] != 0) {
                ok = append_text(list.dir, at, ini, 1);
                rest = word + 1;
            }
        } else if (const char* home = session.variables.get("HOME")) {
            ok = append_text(list.dir, at, home);
            if (!is_separator(word[1])) ok = ok && append_text(list.dir, at, "\\..\\");
            rest = word + 1;
        }
    } else if (word[0] == '.' && word[1] == '.' && word[2] == '.') {
        int dots = 0;
        while (word[dots] == '.')
            ++dots;
        if (is_separator(word[dots]) || word[dots] == 0) {
            ok = append_text(list.dir, at, "..");
            for (int d = 2; d < dots && ok; ++d)
                ok = append_text(list.dir, at, "\\..");
            rest = word + dots;
        }
    }
    ok = ok && append_text(list.dir, at, rest, static_cast<int>(word + last + 1 - rest)) &&
         append_text(list.dir, at, ".");
    int n = 0;
    ok = ok && append_text(list.prefix, n, word + last + 1);
    list.prefix_len = n;
    list.overlong = !ok;
    char found = word[last];
    list.separator = found == ':' || found == '~' ? 0 : found;
    return found;
}

int scan_directory(Session& session, CandidateList& list, bool executables_only,
                   bool with_directories) {
    static const char* const extensions[] = {"exe", "cmd", "bat", "com", "class", nullptr};
    if (list.overlong) return list.count;
    const DirectoryNames& found = session.directory_names.names(list.dir);
    for (const ListedName& listed : found.entries) {
        const char* name = found.name(listed);
        const int length = static_cast<int>(listed.length);
        if (!file_candidate(list, name, length, listed.attributes)) continue;
        if (executables_only) {
            if (found.is_directory(listed) ? !with_directories
                                           : !runnable(list.dir, name, extensions))
                continue;
        }
        if (FileEntry* entry = make_name_entry(name, length)) {
            entry->attributes = static_cast<std::uint16_t>(listed.attributes);
            add_entry(list, entry);
        }
    }
    return list.count;
}

void file_candidate_names(Session& session, CandidateList& list, const char* word,
                          std::vector<CandidateName>& names) {
    start_list(list, CANDIDATES_FILE);
    split_word(session, list, word);
    names.clear();
    if (list.overlong) return;
    const DirectoryNames& found = session.directory_names.names(list.dir);
    for (const ListedName& listed : found.entries) {
        const char* name = found.name(listed);
        const int length = static_cast<int>(listed.length);
        if (file_candidate(list, name, length, listed.attributes))
            names.push_back(CandidateName{name, length, found.is_directory(listed)});
    }
}

void sort_candidates(CandidateList& list) {
    list.sort(sort_name);
    FileEntry* previous = list.head;
    if (previous == nullptr) return;
    for (FileEntry* e = previous->next; e != nullptr;) {
        FileEntry* next = e->next;
        bool same =
            e->name_length == previous->name_length &&
            (static_cast<int>(e->name_length) <= list.prefix_len ||
             std::memcmp(e->name() + list.prefix_len, previous->name() + list.prefix_len,
                         e->name_length - static_cast<std::uint32_t>(list.prefix_len)) == 0);
        if (same) {
            previous->next = next;
            if (next != nullptr) next->prev = previous;
            free_entry(e);
            --list.count;
        } else {
            previous = e;
        }
        e = next;
    }
}

int complete_file(Session& session, CandidateList& list, const char* word) {
    start_list(list, CANDIDATES_FILE);
    split_word(session, list, word);
    scan_directory(session, list, false, true);
    sort_candidates(list);
    return list.count;
}

int complete_command(Session& session, CandidateList& list, const char* word) {
    static const char* const extensions[] = {"exe", "cmd", "com", "class", nullptr};
    start_list(list, CANDIDATES_COMMAND_PATH);
    split_word(session, list, word);
    for (const char* p = word; *p; p = next_char(p)) {
        if (*p == ':' || *p == '/' || *p == '\\') {
            scan_directory(session, list, true, true);
            sort_candidates(list);
            return list.count;
        }
    }
    // A plain name (split_word may have taken a leading "~" for a separator).
    list.separator = 0;
    list.dir[0] = 0;
    int n = 0;
    list.overlong = !append_text(list.prefix, n, word);
    list.prefix_len = n;
    if (list.overlong) return 0;
    try {
        if (command_cache_names() == 0) rebuild_command_cache(session.variables);
    } catch (const MallocError&) {
        // completion goes on with the names gathered so far
    }
    for (const CommandName* c = command_cache_first(); c != nullptr; c = c->next) {
        if (!begins_with(c->name, c->length, list.prefix, list.prefix_len)) continue;
        if (FileEntry* entry = make_name_entry(c->name, c->length)) add_entry(list, entry);
    }
    DirScan scan;
    scan.names_only = true;
    scan.query_ea_size = false;
    for (scan.open_directory(".", all_file_attributes); scan.valid(); scan.next()) {
        const char* name = scan.name();
        int length = static_cast<int>(scan.find_data.name_length);
        if (!begins_with(name, length, list.prefix, list.prefix_len)) continue;
        if ((scan.attributes() & attr_hidden) != 0) continue;
        if (length > 0 && name[length - 1] == '~') continue;
        if (!scan.is_directory() && !runnable(".", name, extensions)) continue;
        if (FileEntry* entry = entry_from_scan(scan)) add_entry(list, entry);
    }
    list.kind = CANDIDATES_COMMAND;
    sort_candidates(list);
    return list.count;
}

int add_name(CandidateList& list, const char* name) {
    int length = static_cast<int>(std::strlen(name));
    if (!begins_with(name, length, list.prefix, list.prefix_len)) return -1;
    FileEntry* entry = make_name_entry(name, length);
    if (entry == nullptr) return -1;
    add_entry(list, entry);
    return 0;
}

int add_wildcard_matches(CandidateList& list, const char* pattern) {
    int added = 0;
    DirScan scan;
    scan.names_only = true;
    scan.query_ea_size = false;
    for (scan.open_pattern(pattern, all_file_attributes); scan.valid(); scan.next()) {
        if (FileEntry* entry = entry_from_scan(scan)) {
            add_entry(list, entry);
            ++added;
        }
    }
    return added;
}

const FileEntry* shortest_candidate(const CandidateList& list) {
    const FileEntry* best = nullptr;
    for (const FileEntry* e = list.head; e != nullptr; e = e->next) {
        if (best == nullptr || e->name_length < best->name_length ||
            (e->name_length == best->name_length && e->is_directory()))
            best = e;
    }
    return best;
}

namespace {

// How far the text of `b` after `from` agrees with that of `first` (`first_length` bytes in all),
// at most `length` bytes: single-byte characters compared without ASCII case, double-byte
// characters (as `first` has them) exactly and never cut.
int agreement(const unsigned char* first, int first_length, const unsigned char* b, int b_length,
              int from, int length) {
    int limit = b_length - from;
    if (limit < length) length = limit < 0 ? 0 : limit;
    const unsigned char* a = first + from;
    b += from;
    int k = 0;
    while (k < length) {
        if (is_lead_byte(a[k]) && k + 1 < first_length - from) {
            if (k + 1 >= length || a[k] != b[k] || a[k + 1] != b[k + 1]) break;
            k += 2;
        } else {
            if (lower_map[a[k]] != lower_map[b[k]]) break;
            ++k;
        }
    }
    return k;
}

// The `length` bytes of `shortest` after `from`, cut to the room of the common text without
// leaving half a double-byte character at the end.
std::string common_text(const char* shortest, int from, int length) {
    constexpr int room = 263; // bytes of the common text at most
    const auto* s = reinterpret_cast<const unsigned char*>(shortest) + from;
    if (length > room) {
        int k = 0;
        while (k < room) {
            int step = is_lead_byte(s[k]) ? 2 : 1;
            if (k + step > room) break;
            k += step;
        }
        length = k;
    }
    return std::string(reinterpret_cast<const char*>(s), static_cast<std::size_t>(length));
}

int compare_names(const CandidateName& a, const CandidateName& b) {
    return std::strcmp(a.name, b.name);
}

} // namespace

std::string common_continuation(const CandidateList& list, const FileEntry** shortest_out) {
    if (shortest_out != nullptr) *shortest_out = nullptr;
    const FileEntry* first = list.head;
    if (first == nullptr) return common_text("", 0, 0);
    // One walk: the shortest candidate, and how far every text after the prefix agrees with the
    // first one's. Agreement is an equivalence (letters without case, double-byte characters
    // exactly), so measuring against the first gives what measuring against the shortest would.
    int from = list.prefix_len;
    const auto* a = reinterpret_cast<const unsigned char*>(first->name());
    const int first_length = static_cast<int>(first->name_length);
    int length = first_length - from;
    if (length < 0) length = 0;
    const FileEntry* shortest = first;
    for (const FileEntry* e = first->next; e != nullptr; e = e->next) {
        if (e->name_length < shortest->name_length ||
            (e->name_length == shortest->name_length && e->is_directory()))
            shortest = e;
        length = agreement(a, first_length, reinterpret_cast<const unsigned char*>(e->name()),
                           static_cast<int>(e->name_length), from, length);
    }
    if (shortest_out != nullptr) *shortest_out = shortest;
    return common_text(shortest->name(), from, length);
}

CandidateSummary summarize_candidates(const std::vector<CandidateName>& names, int prefix_len) {
    CandidateSummary summary;
    if (names.empty()) return summary;
    // The sorted list without duplicates holds one candidate exactly when every name has the
    // same length and text after the prefix; its first is the least name in byte order; its
    // shortest, when no directory is as short, the least of the shortest names (which no
    // duplicate ever removes: a name before it is either longer or shorter).
    const CandidateName& sample = names.front();
    bool all_same = true;
    const CandidateName* least = &sample;
    const CandidateName* shortest = &sample;
    bool directory_among_shortest = sample.is_directory;
    for (std::size_t i = 1; i < names.size(); ++i) {
        const CandidateName& e = names[i];
        if (all_same && (e.length != sample.length ||
                         (e.length > prefix_len &&
                          std::memcmp(e.name + prefix_len, sample.name + prefix_len,
                                      static_cast<std::size_t>(e.length - prefix_len)) != 0)))
            all_same = false;
        if (compare_names(e, *least) < 0) least = &e;
        if (e.length < shortest->length) {
            shortest = &e;
            directory_among_shortest = e.is_directory;
        } else if (e.length == shortest->length) {
            if (compare_names(e, *shortest) < 0) shortest = &e;
            directory_among_shortest = directory_among_shortest || e.is_directory;
        }
    }
    summary.count = all_same ? 1 : 2;
    if (directory_among_shortest) {
        summary.needs_list = true;
        return summary;
    }
    summary.shortest = *shortest;
    const auto* a = reinterpret_cast<const unsigned char*>(least->name);
    int length = least->length - prefix_len;
    if (length < 0) length = 0;
    for (const CandidateName& e : names) {
        if (&e == least) continue;
        length = agreement(a, least->length, reinterpret_cast<const unsigned char*>(e.name),
                           e.length, prefix_len, length);
    }
    summary.common = common_text(shortest->name, prefix_len, length);
    return summary;
}

char directory_separator(const CandidateList& list) {
    return list.separator != 0 ? list.separator
                               : static_cast<char>(shell_options.complete_tail_slash);
}

} // namespace vosku
