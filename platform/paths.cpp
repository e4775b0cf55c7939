// OS/2 paths to host paths and back, with the case-insensitive lookup of each component.
#include "platform/paths.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platform/codepage.h"
#include "platform/drive_state.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/name_cache.h"
#include "platform/path_resolve.h"
#include "platform/transcode.h"

namespace vosku {
namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool entry_exists(const std::string& host) {
    struct stat info;
    return ::lstat(host.c_str(), &info) == 0;
}

// Puts every component of out.host after the root into its on-disk case, reading a directory
// only where the exact name is missing. Components below a missing one are kept as typed.
void lookup_case(ResolvedPath& out) {
    if (out.at_root || entry_exists(out.host)) return;
    // Most misses are of the last component alone: when the parent exists as typed, so does
    // every component before it, and the walk starts at the last one.
    std::size_t i = out.root_length;
    std::size_t last = out.host.rfind('/');
    if (last != std::string::npos && last > out.root_length &&
        entry_exists(out.host.substr(0, last)))
        i = last;
    std::string result = out.host.substr(0, i);
    bool missing = false;
    while (i < out.host.size()) {
        std::size_t start = i + 1; // after the "/"
        std::size_t end = out.host.find('/', start);
        if (end == std::string::npos) end = out.host.size();
        std::string name = out.host.substr(start, end - start);
        if (!missing) {
            // The whole path is known to be missing as typed.
            bool exact = end < out.host.size() && entry_exists(result + '/' + name);
            if (!exact && !fold_lookup(result, name)) missing = true;
        }
        result += '/';
        result += name;
        i = end;
    }
    out.host = std::move(result);
}

} // namespace

std::size_t os2_char_length(const char* p) {
    return is_process_lead_byte(static_cast<unsigned char>(p[0])) && p[1] != '\0' ? 2 : 1;
}

std::size_t host_char_length(const char* p) {
    return transcoding_active() ? 1 : os2_char_length(p);
}

void append_host_separators(std::string& host, const std::string& os2) {
    for (std::size_t i = 0; i < os2.size();) {
        std::size_t n = host_char_length(os2.c_str() + i);
        if (n == 1 && os2[i] == '\\')
            host += '/';
        else
            host.append(os2, i, n);
        i += n;
    }
}

APIRET resolve_path(const char* os2_path, bool lookup, ResolvedPath& out) {
    if (os2_path == nullptr || *os2_path == '\0') return ERROR_PATH_NOT_FOUND;
    std::string converted;
    os2_path = text_to_host(os2_path, converted).data();
    const char* rest = os2_path;
    char drive = current_drive();
    if (is_letter(rest[0]) && rest[1] == ':') {
        drive = static_cast<char>(rest[0] & ~0x20);
        rest += 2;
    }
    const char* root = drive_root(drive);
    if (root == nullptr) return ERROR_INVALID_DRIVE;

    out.drive = drive;
    out.root_length = std::strcmp(root, "/") == 0 ? 0 : std::strlen(root);
    out.host.assign(root, out.root_length);
    if (!is_separator(*rest)) {
        const std::string* cwd = drive_directory(drive);
        if (cwd == nullptr) return ERROR_PATH_NOT_FOUND;
        append_host_separators(out.host, *cwd);
        if (out.host.size() > out.root_length && out.host.back() == '/') out.host.pop_back();
    }
    while (*rest != '\0') {
        while (is_separator(*rest))
            ++rest;
        const char* start = rest;
        while (*rest != '\0' && !is_separator(*rest))
            rest += host_char_length(rest);
        std::size_t length = static_cast<std::size_t>(rest - start);
        if (length == 0 || (length == 1 && start[0] == '.')) continue;
        if (length == 2 && start[0] == '.' && start[1] == '.') {
            std::size_t slash = out.host.rfind('/');
            if (slash != std::string::npos && slash >= out.root_length) out.host.resize(slash);
            continue;
        }
        out.host += '/';
        out.host.append(start, length);
        if (out.host.size() > host_path_max) return ERROR_FILENAME_EXCED_RANGE;
    }
    out.at_root = out.host.size() == out.root_length;
    if (out.at_root && out.root_length == 0) out.host = "/";
    if (lookup) lookup_case(out);
    return NO_ERROR;
}

std::string os2_form(const ResolvedPath& path, char separator) {
    std::string os2;
    os2 += path.drive;
    os2 += ':';
    if (path.at_root) {
        os2 += separator;
        return os2;
    }
    std::string storage;
    std::string_view rest =
        text_from_host(std::string_view(path.host).substr(path.root_length), storage);
    for (char c : rest)
        os2 += c == '/' ? separator : c;
    return os2;
}

APIRET to_host(const char* os2_path, std::string& host) {
    ResolvedPath resolved;
    APIRET rc = resolve_path(os2_path, true, resolved);
    if (rc == NO_ERROR) host = std::move(resolved.host);
    return rc;
}

APIRET to_host_lexical(const char* os2_path, std::string& host) {
    ResolvedPath resolved;
    APIRET rc = resolve_path(os2_path, false, resolved);
    if (rc == NO_ERROR) host = std::move(resolved.host);
    return rc;
}

APIRET from_host(const char* host_path, std::string& os2) {
    if (host_path == nullptr || *host_path == '\0') return ERROR_PATH_NOT_FOUND;
    std::string absolute;
    if (host_path[0] != '/') {
        if (host_working_directory().empty()) return ERROR_PATH_NOT_FOUND;
        absolute = host_working_directory() + '/' + host_path;
    } else {
        absolute = host_path;
    }
    ResolvedPath resolved;
    resolved.host = normalize_host_path(absolute);
    resolved.drive = drive_of_host(resolved.host, &resolved.root_length);
    if (resolved.drive == 0) return ERROR_PATH_NOT_FOUND;
    resolved.at_root = resolved.host.size() == resolved.root_length || resolved.host == "/";
    os2 = os2_form(resolved, '\\');
    return NO_ERROR;
}

namespace {

APIRET absolute_path(char* buffer, const char* path, std::size_t size, bool lookup) {
    ResolvedPath resolved;
    APIRET rc = resolve_path(path, lookup, resolved);
    if (rc != NO_ERROR) return rc;
    std::string os2 = os2_form(resolved, '/');
    if (buffer == nullptr || os2.size() + 1 > size) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(buffer, os2.c_str(), os2.size() + 1);
    return NO_ERROR;
}

} // namespace

APIRET sys_abspath(char* buffer, const char* path, std::size_t size) {
    return absolute_path(buffer, path, size, false);
}

APIRET sys_fullpath(char* buffer, const char* path, std::size_t size) {
    return absolute_path(buffer, path, size, true);
}

namespace {

// The relative host path `slashed` ("../SRC/X.C") with every named component in its on-disk
// letter case, looked up from the working directory as absolute paths are; false when a
// component matches nothing. "." and ".." are kept as they are.
bool relative_on_disk(const std::string& slashed, std::string& out) {
    const std::string& cwd = host_working_directory();
    if (cwd.empty()) return false;
    std::string dir = cwd;
    out.clear();
    for (std::size_t start = 0; start <= slashed.size();) {
        std::size_t end = slashed.find('/', start);
        if (end == std::string::npos) end = slashed.size();
        std::string name = slashed.substr(start, end - start);
        const bool dots = name.empty() || name == "." || name == "..";
        if (!dots && !entry_exists(dir + '/' + name) && !fold_lookup(dir, name)) return false;
        dir += '/';
        dir += name;
        out += name;
        if (end < slashed.size()) out += '/';
        start = end + 1;
    }
    return true;
}

// A name without a directory whose host spelling names nothing: the entry of the working
// directory the shell listed under that name (a name of another encoding than the host's, which
// the code page holds byte for byte) when there is one. Only text that is not ASCII can be such.
void listed_name(const char* word, std::string& out) {
    if (is_ascii(word, std::strlen(word)) || out.empty() || out[0] == '/' || entry_exists(out))
        return;
    std::string found;
    std::string storage;
    // Only a name whose own bytes are no text of the host: a word that merely differs from an
    // existing name in letter case stays as typed.
    if (relative_on_disk(out, found) && found != out && host_round_trip(found, storage) == out)
        out = std::move(found);
}

} // namespace

void host_argument(const char* word, std::string& out, bool quoted) {
    if (word == nullptr) {
        out.clear();
        return;
    }
    std::string storage;
    out.assign(text_to_host(word, storage));
    const char* off = sys_getenv("CMD_NOARGCONV");
    if (off != nullptr && std::strcmp(off, "1") == 0) return;
    if (is_letter(word[0]) && word[1] == ':' && is_separator(word[2]) && drive_exists(word[0])) {
        std::string host;
        if (to_host(word, host) == NO_ERROR) out = std::move(host);
        return;
    }
    if (std::strchr(word, '/') != nullptr) return;
    if (std::strchr(word, '\\') == nullptr) {
        listed_name(word, out);
        return;
    }
    // Each "\\" that is a character of its own (not the second byte of a double-byte one)
    // becomes "/", then the text goes into host form.
    std::string os2_slashed;
    for (const char* p = word; *p != '\0';) {
        std::size_t n = os2_char_length(p);
        if (n == 1 && *p == '\\')
            os2_slashed += '/';
        else
            os2_slashed.append(p, n);
        p += n;
    }
    if (os2_slashed == word) { // no "\\" of its own
        listed_name(word, out);
        return;
    }
    std::string slashed(text_to_host(os2_slashed, storage));
    if (entry_exists(slashed)) {
        out = std::move(slashed);
        return;
    }
    if (slashed[0] == '/') return;
    std::string found;
    if (relative_on_disk(slashed, found)) {
        out = std::move(found);
        return;
    }
    // A new name in an existing directory, for an unquoted word only: quoted text that names
    // nothing ("src\.c", "a\nb") is text, not a path.
    if (quoted) return;
    std::size_t slash = slashed.rfind('/');
    if (slash + 1 >= slashed.size()) return;
    std::string parent = slashed.substr(0, slash);
    struct stat info;
    if (::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        out = std::move(slashed);
    } else if (relative_on_disk(parent, found) && ::stat(found.c_str(), &info) == 0 &&
               S_ISDIR(info.st_mode)) {
        out = found + slashed.substr(slash);
    }
}

} // namespace vosku
