// The current-directory services: the current directory and paths in their on-disk letter case,
// the home-relative and long-name forms, the previous directory and the CWD variable.
#include "session/current_directory.h"

#include <cstring>
#include <string>

#include "base/char_tables.h"
#include "base/text.h"
#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/transcode.h"
#include "session/dirscan.h"
#include "session/local_variables.h"

namespace vosku {

namespace {

// A bounded writer over a fixed buffer: text that does not fit is cut, and the buffer always
// ends with a terminator.
class BoundedText {
public:
    BoundedText(char* buffer, std::size_t size) : start(buffer), cursor(buffer), bound(buffer) {
        if (size > 0) bound = buffer + size - 1;
        if (size > 0) *cursor = '\0';
    }
    void put(char c) {
        if (cursor < bound) {
            *cursor++ = c;
            *cursor = '\0';
        }
    }
    void put(const char* text, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i)
            put(text[i]);
    }
    // Cuts the text back to `length` bytes.
    void truncate(std::size_t length) {
        cursor = start + length;
        *cursor = '\0';
    }
    std::size_t length() const { return static_cast<std::size_t>(cursor - start); }
    bool full() const { return cursor >= bound; }
    char* text() const { return start; }
    char* end() const { return cursor; }

private:
    char* start;
    char* cursor;
    char* bound;
};

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// The name a directory search reports for the last component of `path_so_far` (which ends with
// `component`, `length` bytes): the entry spelled exactly so, else the first (byte-wise) whose
// spelling differs only in ASCII letter case. False when there is none (or the component holds
// wildcards that select other names).
bool on_disk_name(const char* path_so_far, const char* component, std::size_t length, char* found,
                  std::size_t found_size) {
    // An entry spelled exactly so is what the search would report: found with one status call
    // (names converted between code pages are left to the search; an ASCII name is the same in
    // every page).
    if (length < found_size && (!transcoding_active() || is_ascii(component, length)) &&
        sys_exists_as_typed(path_so_far)) {
        std::memcpy(found, component, length);
        found[length] = '\0';
        return true;
    }
    DirScan scan;
    scan.query_ea_size = false;
    scan.names_only = true;
    scan.open_pattern(path_so_far, all_file_attributes);
    bool have = false;
    for (; scan.valid(); scan.next()) {
        const char* name = scan.name();
        std::size_t name_length = std::strlen(name);
        if (name_length != length || name_length >= found_size) continue;
        if (std::memcmp(name, component, length) == 0) {
            std::memcpy(found, name, length + 1);
            return true;
        }
        if (!equal_ascii_nocase({name, length}, {component, length})) continue;
        if (!have || std::strcmp(name, found) < 0) {
            std::memcpy(found, name, length + 1);
            have = true;
        }
    }
    return have;
}

// Writes `path` with each component in on-disk letter case, components joined by `joiner`.
char* true_case_into(const char* path, BoundedText& out, char joiner) {
    const char* p = path;
    if (p[0] != '\0' && p[1] == ':' && !is_lead_byte(static_cast<unsigned char>(p[0]))) {
        out.put(p, 2);
        p += 2;
    }
    bool first = true; // no joiner before the first component
    if (is_separator(*p)) {
        out.put(joiner);
        while (is_separator(*p))
            ++p;
    }
    // The search needs "\\" separators; the output may use another joiner, so the search path is
    // kept apart.
    char search[directory_buffer_size * 2];
    BoundedText query(search, sizeof search);
    query.put(out.text(), out.length());
    for (char* s = search; *s != '\0'; ++s)
        if (*s == '/') *s = '\\';
    while (*p != '\0') {
        const char* start = p;
        while (*p != '\0' && !is_separator(*p))
            p = next_char(p);
        std::size_t length = static_cast<std::size_t>(p - start);
        while (is_separator(*p))
            ++p;
        if (length == 0) continue;
        if (!first) {
            out.put(joiner);
            query.put('\\');
        }
        first = false;
        query.put(start, length);
        char found[256];
        bool exact_fit = !query.full();
        if (exact_fit && on_disk_name(query.text(), start, length, found, sizeof found)) {
            std::size_t at = query.length() - length;
            query.truncate(at);
            query.put(found, length);
            out.put(found, length);
        } else {
            out.put(start, length);
        }
    }
    return out.end();
}

} // namespace

char* true_case_path(const char* path, char* buffer, std::size_t size) {
    BoundedText out(buffer, size);
    return true_case_into(path, out, '\\');
}

char* full_true_case_path(char* buffer, const char* path, std::size_t size) {
    char* work = static_cast<char*>(std::malloc(size > 0 ? size : 1));
    if (work == nullptr) throw MallocError();
    char* end;
    if (sys_abspath(work, path, size) == 0) {
        end = true_case_path(work, buffer, size);
    } else {
        end = true_case_path(path, buffer, size);
    }
    std::free(work);
    return end;
}

namespace {

// The current drive, ":" and its directory as the drive keeps it ("C:\\OS2\\apps"); false (with
// only the drive in `path`) when the directory cannot be read.
bool current_path(char (&path)[directory_buffer_size + 2]) {
    path[0] = current_drive();
    path[1] = ':';
    path[2] = '\0';
    return query_current_dir(0, path + 2, directory_buffer_size, '\\') == 0;
}

// `path` in on-disk letter case with "/" separators into `buffer`.
char* true_case_directory(const char* path, char* buffer) {
    char* end = true_case_path(path, buffer, directory_buffer_size);
    for (char* p = buffer; *p != '\0'; p = const_cast<char*>(next_char(p)))
        if (*p == '\\') *p = '/';
    return end;
}

} // namespace

char* current_directory(char* buffer) {
    char path[directory_buffer_size + 2];
    const bool known = current_path(path);
    buffer[0] = path[0];
    buffer[1] = ':';
    buffer[2] = '\0';
    if (!known) return buffer + 2;
    return true_case_directory(path, buffer);
}

char* DirectoryState::kept_current_directory(char* buffer) {
    if (kept_ && kept_generation_ == directories_generation() &&
        kept_page_ == process_code_page()) {
        std::memcpy(buffer, kept_form_.c_str(), kept_form_.size() + 1);
        return buffer + kept_form_.size();
    }
    kept_generation_ = directories_generation();
    kept_page_ = process_code_page();
    char path[directory_buffer_size + 2];
    const bool known = current_path(path);
    if (!known) {
        kept_ = false;
        return current_directory(buffer);
    }
    const char* root = drive_root(path[0]);
    const std::size_t path_length = std::strlen(path);
    const std::size_t root_length = root != nullptr ? std::strlen(root) : 0;
    if (kept_ && kept_key_.size() == path_length + 1 + root_length &&
        kept_key_.compare(0, path_length, path) == 0 && kept_key_[path_length] == '\0' &&
        kept_key_.compare(path_length + 1, root_length, root != nullptr ? root : "") == 0) {
        std::memcpy(buffer, kept_form_.c_str(), kept_form_.size() + 1);
        return buffer + kept_form_.size();
    }
    char* end = true_case_directory(path, buffer);
    kept_key_.assign(path, path_length);
    kept_key_.push_back('\0');
    kept_key_.append(root != nullptr ? root : "", root_length);
    kept_form_.assign(buffer, static_cast<std::size_t>(end - buffer));
    kept_ = true;
    return end;
}

HeapString home_relative(const LocalVariables& variables, const char* directory) {
    const char* home = variables.get("HOME");
    if (home == nullptr || home[0] == '\0') return nullptr;
    auto fold = [](unsigned char c) -> unsigned char { return c == '\\' ? '/' : ascii_lower(c); };
    std::size_t i = 0;
    for (; home[i] != '\0'; ++i) {
        if (directory[i] == '\0') return nullptr;
        if (fold(static_cast<unsigned char>(home[i])) !=
            fold(static_cast<unsigned char>(directory[i])))
            return nullptr;
    }
    StrBuffer out;
    out.append('~');
    out.append(directory + i);
    return out.detach();
}

char* long_name_path(char* buffer) {
    char drive = current_drive();
    BoundedText out(buffer, directory_buffer_size);
    out.put(drive);
    out.put(':');
    char directory[directory_buffer_size];
    if (query_current_dir(0, directory, sizeof directory, '\\') != 0) return out.end();
    char path[directory_buffer_size + 2];
    path[0] = drive;
    path[1] = ':';
    std::strcpy(path + 2, directory);
    out.truncate(0);
    return true_case_into(path, out, '/');
}

void DirectoryState::set_previous(const char* directory) {
    std::strncpy(previous_, directory, previous_directory_size - 1);
    previous_[previous_directory_size - 1] = '\0';
}

void update_cwd_variable(LocalVariables& variables) {
    char directory[directory_buffer_size];
    if (current_directory(directory) - directory > 2) {
        variables.set("CWD", directory);
    } else {
        variables.set("CWD", "(cannot get current dir)");
    }
}

} // namespace vosku
