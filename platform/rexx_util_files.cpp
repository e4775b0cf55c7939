// RexxUtil's functions about files and directories: SysFileTree, SysFileDelete, SysMkDir,
// SysRmDir, SysFileSearch, SysSearchPath, SysGetFileDateTime, SysSetFileDateTime,
// SysTempFileName. Names are OS/2 names, looked up as the directory search looks them up.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/find.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/program_search.h"
#include "platform/rexx_util_support.h"

namespace vosku::rexxutil {

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_text(std::string text) {
    for (char& c : text)
        c = upper(c);
    return text;
}

// The directory part of a pattern with its final separator ("C:\src\", "src\", "C:"), or "".
std::string directory_part(const std::string& pattern) {
    const std::size_t end = pattern.find_last_of("\\/:");
    return end == std::string::npos ? std::string() : pattern.substr(0, end + 1);
}

// The attribute letters of SysFileTree, in their order, and the bits they stand for.
constexpr char attribute_letters[] = "ADHRS";
constexpr ULONG attribute_bits[] = {FILE_ARCHIVED, FILE_DIRECTORY, FILE_HIDDEN, FILE_READONLY,
                                    FILE_SYSTEM};

std::string attribute_text(ULONG attributes) {
    std::string text(5, '-');
    for (int i = 0; i < 5; ++i)
        if ((attributes & attribute_bits[i]) != 0) text[static_cast<std::size_t>(i)] = attribute_letters[i];
    return text;
}

// A mask of five characters "*" (any), "+" (set) and "-" (clear) for A D H R S; false when
// the text is no such mask.
bool read_mask(const std::string& text, char mask[5]) {
    for (int i = 0; i < 5; ++i)
        mask[i] = '*';
    if (text.empty()) return true;
    if (text.size() != 5) return false;
    for (int i = 0; i < 5; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        if (c != '*' && c != '+' && c != '-') return false;
        mask[i] = c;
    }
    return true;
}

bool mask_allows(const char mask[5], ULONG attributes) {
    for (int i = 0; i < 5; ++i) {
        const bool set = (attributes & attribute_bits[i]) != 0;
        if (mask[i] == '+' && !set) return false;
        if (mask[i] == '-' && set) return false;
    }
    return true;
}

struct TreeSearch {
    bool files = true;
    bool directories = true;
    bool recurse = false;
    bool names_only = false;
    char time_form = ' '; // ' ' (mm/dd/yy hh:mma), 'T' (yy/mm/dd/hh/mm), 'L' (yyyy-mm-dd hh:mm:ss)
    char mask[5];
    std::string stem;
    unsigned long count = 0;
    bool failed = false;
};

void unpack(FDATE date, FTIME time, int& year, int& month, int& day, int& hour, int& minute,
            int& second) {
    year = 1980 + (date >> 9);
    month = (date >> 5) & 0x0f;
    day = date & 0x1f;
    hour = time >> 11;
    minute = (time >> 5) & 0x3f;
    second = (time & 0x1f) * 2;
}

std::string tree_line(const TreeSearch& search, const FILEFINDBUF4& entry, const std::string& name) {
    if (search.names_only) return name;
    int year, month, day, hour, minute, second;
    unpack(entry.fdateLastWrite, entry.ftimeLastWrite, year, month, day, hour, minute, second);
    char stamp[32];
    if (search.time_form == 'L') {
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                      minute, second);
    } else if (search.time_form == 'T') {
        std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d/%02d/%02d", year % 100, month, day, hour,
                      minute);
    } else {
        const int twelve = hour % 12 == 0 ? 12 : hour % 12;
        std::snprintf(stamp, sizeof stamp, "%2d/%02d/%02d  %2d:%02d%c", month, day, year % 100,
                      twelve, minute, hour < 12 ? 'a' : 'p');
    }
    char size[32];
    std::snprintf(size, sizeof size, "%10llu", static_cast<unsigned long long>(entry.cbFile));
    return std::string(stamp) + "  " + size + "  " + attribute_text(entry.attrFile) + "  " + name;
}

constexpr ULONG every_entry = FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY | FILE_READONLY |
                              FILE_ARCHIVED;

bool is_dots(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entries of `directory` (its OS/2 full form with the final separator) that match `name`,
// then those of each of its subdirectories when the search recurses.
void search_tree(TreeSearch& search, const std::string& directory, const std::string& name,
                 int depth) {
    if (search.failed || depth > 64) return;
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF4 entry;
    ULONG count = 1;
    const std::string pattern = directory + name;
    APIRET rc = DosFindFirst(pattern.c_str(), &handle, every_entry, &entry, sizeof entry, &count,
                             FIL_STANDARD);
    while (rc == NO_ERROR && count == 1) {
        if (!is_dots(entry.achName)) {
            const bool is_directory = (entry.attrFile & FILE_DIRECTORY) != 0;
            if ((is_directory ? search.directories : search.files) &&
                mask_allows(search.mask, entry.attrFile)) {
                ++search.count;
                if (!set_stem(search.stem, search.count,
                              tree_line(search, entry, directory + entry.achName))) {
                    search.failed = true;
                    break;
                }
            }
        }
        rc = DosFindNext(handle, &entry, sizeof entry, &count);
    }
    if (rc == NO_ERROR || rc == ERROR_NO_MORE_FILES) DosFindClose(handle);
    if (!search.recurse || search.failed) return;
    handle = HDIR_CREATE;
    count = 1;
    rc = DosFindFirst((directory + "*").c_str(), &handle, every_entry, &entry, sizeof entry, &count,
                      FIL_NAMES);
    std::vector<std::string> subdirectories;
    while (rc == NO_ERROR && count == 1) {
        if ((entry.attrFile & FILE_DIRECTORY) != 0 && !is_dots(entry.achName))
            subdirectories.emplace_back(entry.achName);
        rc = DosFindNext(handle, &entry, sizeof entry, &count);
    }
    if (rc == NO_ERROR || rc == ERROR_NO_MORE_FILES) DosFindClose(handle);
    for (const std::string& sub : subdirectories)
        search_tree(search, directory + sub + "\\", name, depth + 1);
}

} // namespace

std::string on_disk_name(const std::string& name) {
    char full[4200];
    const std::string asked = name.empty() ? std::string(".") : name;
    std::string out = sys_abspath(full, asked.c_str(), sizeof full) == NO_ERROR ? full : asked;
    // Each existing component as the directory holds it.
    std::string host;
    std::string os2;
    if (to_host(out.c_str(), host) == NO_ERROR && from_host(host.c_str(), os2) == NO_ERROR)
        out = os2;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

namespace {

// The full OS/2 form of a directory part ("" is the current directory), with its separator.
std::string full_directory(const std::string& directory) {
    std::string out = on_disk_name(directory);
    if (out.empty() || out.back() != '\\') out += '\\';
    return out;
}

} // namespace

// SysFileTree(filespec, stem, [options], [tattrib], [nattrib]): the entries that match, one line
// each in stem.1 ... stem.n, stem.0 the count. 0, or 2 when the stem could not be set.
unsigned long sys_file_tree(const char*, unsigned long count, const RexxString* arguments,
                            const char*, RexxString* result) {
    if (!present(count, arguments, 0) || !present(count, arguments, 1)) return bad_call;
    TreeSearch search;
    search.stem = bytes(count, arguments, 1);
    const std::string options = upper_text(text(count, arguments, 2));
    for (char o : options) {
        switch (o) {
        case 'F': search.files = true; search.directories = false; break;
        case 'D': search.directories = true; search.files = false; break;
        case 'B': search.files = search.directories = true; break;
        case 'S': search.recurse = true; break;
        case 'O': search.names_only = true; break;
        case 'T': search.time_form = 'T'; break;
        case 'L': search.time_form = 'L'; break;
        default: return bad_call;
        }
    }
    if (!read_mask(text(count, arguments, 3), search.mask)) return bad_call;
    char ignored[5];
    if (!read_mask(text(count, arguments, 4), ignored)) return bad_call;
    std::string pattern = text(count, arguments, 0);
    // A directory named alone ("src\") stands for its entries.
    if (!pattern.empty() && (pattern.back() == '\\' || pattern.back() == '/')) pattern += '*';
    std::string directory = directory_part(pattern);
    std::string name = pattern.substr(directory.size());
    if (name.empty()) name = "*";
    search_tree(search, full_directory(directory), name, 0);
    set_stem_count(search.stem, search.count);
    return answer(result, search.failed ? 2L : 0L);
}

// SysFileDelete(file): 0, or the OS/2 error code (2 not found, 3 path not found, 5 access
// denied, ...).
unsigned long sys_file_delete(const char*, unsigned long count, const RexxString* arguments,
                              const char*, RexxString* result) {
    if (!present(count, arguments, 0)) return bad_call;
    const std::string file = text(count, arguments, 0);
    FileStatus status;
    if (sys_stat(file.c_str(), status) == NO_ERROR && status.is_directory)
        return answer(result, static_cast<long>(ERROR_ACCESS_DENIED));
    return answer(result, static_cast<long>(sys_remove(file.c_str())));
}

unsigned long sys_mkdir(const char*, unsigned long count, const RexxString* arguments, const char*,
                        RexxString* result) {
    if (!present(count, arguments, 0)) return bad_call;
    // An entry of that name is there already: OS/2 refuses to make it with "access denied".
    APIRET rc = vosku::sys_mkdir(text(count, arguments, 0).c_str());
    if (rc == ERROR_FILE_EXISTS) rc = ERROR_ACCESS_DENIED;
    return answer(result, static_cast<long>(rc));
}

unsigned long sys_rmdir(const char*, unsigned long count, const RexxString* arguments, const char*,
                        RexxString* result) {
    if (!present(count, arguments, 0)) return bad_call;
    return answer(result, static_cast<long>(vosku::sys_rmdir(text(count, arguments, 0).c_str())));
}

// SysFileSearch(target, file, stem, [options]): the lines of the file that hold the target
// (letter case ignored unless C; with N each line is preceded by its number and a blank).
// 0, 2 when the stem could not be set, 3 when the file cannot be opened.
unsigned long sys_file_search(const char*, unsigned long count, const RexxString* arguments,
                              const char*, RexxString* result) {
    if (!present(count, arguments, 0) || !present(count, arguments, 1) ||
        !present(count, arguments, 2))
        return bad_call;
    const std::string target = bytes(count, arguments, 0);
    const std::string file = text(count, arguments, 1);
    const std::string stem = bytes(count, arguments, 2);
    const std::string options = upper_text(text(count, arguments, 3));
    bool exact = false;
    bool numbers = false;
    for (char o : options) {
        if (o == 'C') exact = true;
        else if (o == 'N') numbers = true;
        else return bad_call;
    }
    std::string host;
    std::string content;
    if (to_host(file.c_str(), host) != NO_ERROR ||
        host_file_kind(host.c_str()) == HostFileKind::directory ||
        !read_host_file(host.c_str(), content, std::string::npos)) {
        set_stem_count(stem, 0);
        return answer(result, 3L);
    }
    const std::string wanted = exact ? target : upper_text(target);
    unsigned long found = 0;
    unsigned long number = 0;
    for (std::size_t pos = 0; pos < content.size();) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string compared = exact ? line : upper_text(line);
        if (compared.find(wanted) == std::string::npos) continue;
        ++found;
        std::string entry = numbers ? std::to_string(number) + " " + line : line;
        // The line's bytes as the file holds them: set without conversion.
        std::string name = stem;
        if (name.empty() || name.back() != '.') name += '.';
        if (!rexx_set_variable((name + std::to_string(found)).c_str(), entry)) {
            set_stem_count(stem, found - 1);
            return answer(result, 2L);
        }
    }
    set_stem_count(stem, found);
    return answer(result, 0L);
}

// SysSearchPath(variable, file, [option]): the full name of the file in the current directory
// (not with option N) or one of the directories the variable lists; names matched without regard
// to letter case, "x.exe" also finding the Linux program "x". "" when it is nowhere.
unsigned long sys_search_path(const char*, unsigned long count, const RexxString* arguments,
                              const char*, RexxString* result) {
    if (!present(count, arguments, 0) || !present(count, arguments, 1)) return bad_call;
    const std::string variable = text(count, arguments, 0);
    const std::string file = text(count, arguments, 1);
    const std::string option = upper_text(text(count, arguments, 2));
    if (!option.empty() && option != "C" && option != "N") return bad_call;
    const char* list = sys_getenv(variable.c_str());
    if (list == nullptr) list = sys_getenv(upper_text(variable).c_str());
    static const char* const as_is[] = {"", nullptr};
    const ProgramRules rules{.suffixes = as_is,
                             .exe_also_bare = true,
                             .current_directory_first = option != "N",
                             .letter_case = LetterCase::as_os2,
                             .test = ProgramTest::file};
    FoundProgram found;
    if (file.empty() || file.find_first_of("\\/:") != std::string::npos ||
        !find_program({file.c_str(), false, true, list}, rules, found))
        return answer(result, "");
    return answer(result, on_disk_name(found.os2));
}

// SysGetFileDateTime(file, [C | A | W]): the time of creation (the last status change on Linux
// where the file system keeps no birth time), last access or last write (the default) as
// "yyyy-mm-dd hh:mm:ss"; -1 when the file is not there.
unsigned long sys_get_file_date_time(const char*, unsigned long count, const RexxString* arguments,
                                     const char*, RexxString* result) {
    if (!present(count, arguments, 0)) return bad_call;
    const std::string which = upper_text(text(count, arguments, 1));
    if (!which.empty() && which != "C" && which != "A" && which != "W") return bad_call;
    FileStatus status;
    if (sys_stat(text(count, arguments, 0).c_str(), status) != NO_ERROR) return answer(result, -1L);
    const std::time_t when = which == "A" ? status.accessed : which == "C" ? status.changed
                                                                          : status.modified;
    struct tm local;
    if (::localtime_r(&when, &local) == nullptr) return answer(result, -1L);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return answer(result, stamp);
}

// SysSetFileDateTime(file, [date], [time]): sets the time of last write (and access) to the
// date "yyyy-mm-dd" and time "hh:mm:ss" given, the parts left out from now. 0, or -1.
unsigned long sys_set_file_date_time(const char*, unsigned long count, const RexxString* arguments,
                                     const char*, RexxString* result) {
    if (!present(count, arguments, 0)) return bad_call;
    std::string host;
    if (to_host(text(count, arguments, 0).c_str(), host) != NO_ERROR) return answer(result, -1L);
    std::time_t now = std::time(nullptr);
    struct tm when;
    ::localtime_r(&now, &when);
    if (present(count, arguments, 1)) {
        int year, month, day;
        char end;
        if (std::sscanf(text(count, arguments, 1).c_str(), "%4d-%2d-%2d%c", &year, &month, &day,
                        &end) != 3 ||
            month < 1 || month > 12 || day < 1 || day > 31 || year < 1970)
            return answer(result, -1L);
        when.tm_year = year - 1900;
        when.tm_mon = month - 1;
        when.tm_mday = day;
    }
    if (present(count, arguments, 2)) {
        int hour, minute, second;
        char end;
        if (std::sscanf(text(count, arguments, 2).c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second,
                        &end) != 3 ||
            hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
            return answer(result, -1L);
        when.tm_hour = hour;
        when.tm_min = minute;
        when.tm_sec = second;
    }
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    if (stamp == static_cast<std::time_t>(-1)) return answer(result, -1L);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = stamp;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, host.c_str(), times, 0) != 0) return answer(result, -1L);
    return answer(result, 0L);
}

// SysTempFileName(template, [filter]): the template with each filter character ("?" by default)
// replaced by a digit, so that no entry of that name exists; "" when none could be found.
unsigned long sys_temp_file_name(const char*, unsigned long count, const RexxString* arguments,
                                 const char*, RexxString* result) {
    if (!present(count, arguments, 0)) return bad_call;
    const std::string pattern = text(count, arguments, 0);
    const std::string filter = bytes(count, arguments, 1);
    if (filter.size() > 1) return bad_call;
    const char wild = filter.empty() ? '?' : filter[0];
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == wild) places.push_back(i);
    if (places.empty()) {
        FileStatus status;
        return answer(result, sys_stat(pattern.c_str(), status) == NO_ERROR ? std::string() : pattern);
    }
    unsigned long range = 1;
    for (std::size_t i = 0; i < places.size() && range < 100000000UL; ++i)
        range *= 10;
    unsigned long start = static_cast<unsigned long>(std::time(nullptr)) ^
                          static_cast<unsigned long>(::getpid()) * 2654435761UL;
    for (unsigned long tried = 0; tried < range && tried < 100000; ++tried) {
        unsigned long n = (start + tried) % range;
        std::string name = pattern;
        for (std::size_t i = places.size(); i-- > 0;) {
            name[places[i]] = static_cast<char>('0' + n % 10);
            n /= 10;
        }
        FileStatus status;
        if (sys_stat(name.c_str(), status) != NO_ERROR) return answer(result, name);
    }
    return answer(result, "");
}

} // namespace vosku::rexxutil
