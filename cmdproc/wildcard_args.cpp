// Wildcard words of a Linux program's command line turned into the names they match.
#include "cmdproc/wildcard_args.h"

#include "platform/find.h"

#include <algorithm>

namespace vosku::cmdproc {

namespace {

// A lead byte right before the terminator counts as one byte, so stepping by this length never
// jumps past the end of the string.
std::size_t char_length(const char* p, const LeadBytes& lead) {
    return lead.is_lead[static_cast<unsigned char>(p[0])] && p[1] != '\0' ? 2 : 1;
}

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_separator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

} // namespace

// Only the last "*" is ever retried. With "*ab" against "aab", the first "a" matches, "b" fails on
// the second "a", so the "*" takes one character more and "ab" then matches from index 1.
bool name_matches(const char* pattern, const char* name, const LeadBytes& lead) {
    const char* star_pattern = nullptr; // just after the last "*" seen
    const char* star_name = nullptr;    // where that "*" began to match
    while (*name != '\0') {
        if (*pattern == '*') {
            star_pattern = ++pattern;
            star_name = name;
            continue;
        }
        std::size_t pl = char_length(pattern, lead);
        std::size_t nl = char_length(name, lead);
        // "?" steps the pattern by one byte but the name by `nl`, so it takes a double-byte
        // character whole.
        bool same = *pattern == '?';
        if (!same && *pattern != '\0' && pl == nl)
            same = pl == 1 ? fold(*pattern) == fold(*name)
                           : pattern[0] == name[0] && pattern[1] == name[1];
        if (same) {
            pattern += pl;
            name += nl;
            continue;
        }
        if (star_pattern == nullptr) return false;
        pattern = star_pattern;
        // Moves by a whole character, so a retry never starts on a trail byte.
        star_name += char_length(star_name, lead);
        name = star_name;
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

bool expand_wildcard_word(const std::string& word, const LeadBytes& lead,
                          std::vector<std::string>& out) {
    std::size_t name_start = 0;
    // Walks by character because a trail byte can equal "\". For "src\*.c" `name_start` becomes 4,
    // and "src\" is put before each name found.
    for (std::size_t i = 0; i < word.size(); i += char_length(word.c_str() + i, lead))
        if (is_separator(word[i])) name_start = i + 1;
    const char* pattern = word.c_str() + name_start;
    if (*pattern == '\0' || word.find_first_of("*?", name_start) == std::string::npos) return false;
    bool dot_pattern = pattern[0] == '.';
    std::vector<std::string> names;
    FILEFINDBUF4 found;
    HDIR handle = HDIR_CREATE;
    ULONG count = 1;
    const ULONG all = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;
    APIRET rc = DosFindFirst(word.c_str(), &handle, all, &found, sizeof found, &count, FIL_NAMES);
    // Kept apart because `rc` is overwritten by DosFindNext, while the handle must be closed
    // exactly when the first call succeeded.
    bool open = rc == NO_ERROR;
    while (rc == NO_ERROR && count == 1) {
        const char* name = found.achName;
        bool dot = name[0] == '.';
        bool self = dot && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
        // The system's own matching only preselects; this test decides, on the name without its
        // directory.
        if (dot == dot_pattern && !self && name_matches(pattern, name, lead))
            names.push_back(word.substr(0, name_start) + name);
        rc = DosFindNext(handle, &found, sizeof found, &count);
    }
    if (open) DosFindClose(handle);
    if (names.empty()) return false;
    std::sort(names.begin(), names.end());
    for (std::string& n : names)
        out.push_back(std::move(n));
    return true;
}

} // namespace vosku::cmdproc
