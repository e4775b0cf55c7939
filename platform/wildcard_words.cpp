// Wildcard arguments of host programs turned into the names they match, as an OS/2 program's
// runtime expanded them.
#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "platform/environment.h"
#include "platform/find.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/transcode.h"

namespace vosku {
namespace {

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_separator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

// "*" any sequence, "?" one character (a double-byte character counts as one and is compared
// exactly), ASCII letters without case. Linear backtracking to the last "*" only.
bool name_matches(const char* pattern, const char* name) {
    const char* star_pattern = nullptr; // just after the last "*" seen
    const char* star_name = nullptr;    // where that "*" began to match
    while (*name != '\0') {
        if (*pattern == '*') {
            star_pattern = ++pattern;
            star_name = name;
            continue;
        }
        std::size_t pl = os2_char_length(pattern);
        std::size_t nl = os2_char_length(name);
        bool same = *pattern == '?';
        if (!same && *pattern != '\0' && pl == nl)
            same = pl == 1 ? fold(*pattern) == fold(*name)
                           : pattern[0] == name[0] && pattern[1] == name[1];
        if (same) {
            pattern += *pattern == '?' ? 1 : pl;
            name += nl;
            continue;
        }
        if (star_pattern == nullptr) return false;
        pattern = star_pattern;
        star_name += os2_char_length(star_name);
        name = star_name;
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

bool conversion_off() {
    const char* off = sys_getenv("CMD_NOARGCONV");
    return off != nullptr && std::strcmp(off, "1") == 0;
}

} // namespace

bool expand_wildcard_word(const char* word, std::vector<std::string>& out) {
    if (word == nullptr) return false;
    std::size_t name_start = 0;
    std::size_t length = std::strlen(word);
    for (std::size_t i = 0; i < length; i += os2_char_length(word + i))
        if (is_separator(word[i])) name_start = i + 1;
    const char* pattern = word + name_start;
    if (*pattern == '\0' || std::strpbrk(pattern, "*?") == nullptr) return false;
    std::string host;
    struct stat info;
    if (to_host_lexical(word, host) == NO_ERROR && ::lstat(host.c_str(), &info) == 0) return false;

    // Each match as the code page shows it (for the order) and as the directory holds it.
    bool dot_pattern = pattern[0] == '.';
    std::vector<std::pair<std::string, std::string>> names;
    FILEFINDBUF4 found;
    HDIR handle = HDIR_CREATE;
    ULONG count = 1;
    const ULONG all = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_ARCHIVED;
    APIRET rc = DosFindFirst(word, &handle, all, &found, sizeof found, &count, FIL_NAMES);
    bool open = rc == NO_ERROR;
    while (rc == NO_ERROR && count == 1) {
        const char* name = found.achName;
        bool dot = name[0] == '.';
        bool self = dot && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
        if (dot == dot_pattern && !self && name_matches(pattern, name))
            names.emplace_back(std::string(word, name_start) + name, found_host_name(handle));
        rc = DosFindNext(handle, &found, sizeof found, &count);
    }
    if (open) DosFindClose(handle);
    if (names.empty()) return false;
    std::sort(names.begin(), names.end());
    // The directory part converted as any argument; the name itself unchanged, also one that the
    // code page cannot hold.
    std::string storage;
    for (auto& [os2_word, host_name] : names) {
        std::string argument;
        host_argument(os2_word.c_str(), argument);
        std::size_t slash = argument.rfind('/');
        std::string head =
            slash == std::string::npos
                ? std::string(text_to_host(std::string_view(word, name_start), storage))
                : argument.substr(0, slash + 1);
        out.push_back(head + host_name);
    }
    return true;
}

void host_arguments_of(const char* word, std::vector<std::string>& out) {
    if (word == nullptr) return;
    std::string converted;
    if (conversion_off()) {
        out.emplace_back(text_to_host(word, converted));
        return;
    }
    if (expand_wildcard_word(word, out)) return;
    host_argument(word, converted);
    out.push_back(std::move(converted));
}

} // namespace vosku
