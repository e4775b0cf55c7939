// CD/CHDIR, the bare drive change, PUSHD/POPD and DIR.
#include "cmdproc/internal_commands.h"
#include "cmdproc/output.h"

#include "base/text.h"
#include "base/visible_text.h"
#include "cmdproc/processor.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/find.h"
#include "platform/paths.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace vosku::cmdproc {

namespace {

// Changes the current directory or drive and prints directory listings. The command functions
// receive a parsed command whose word 0 is what was typed as the command itself, and return 0 or 1
// as the status. cmd_dir sorts the words into options and patterns and hands each pattern to
// list_pattern, which gathers the matches before it sorts and prints them. cmd_cd and cmd_drive
// share change_drive. Messages flush stdout before going to stderr, so that they don't appear
// ahead of listing text still buffered.
void say(const char* message) {
    std::fflush(stdout);
    std::fputs(message, stderr);
}

// For any length but two, c is 0, which is no letter, so path[1] is not read. "C:" passes; "C:\"
// and "" do not.
bool is_drive_only(const std::string& path) {
    char c = path.size() == 2 ? path[0] : 0;
    return is_ascii_letter(c) && path[1] == ':';
}

int change_drive(char letter) {
    if (set_current_drive(letter) != 0) {
        say("SYS0015: The system cannot find the drive specified.\n");
        return 1;
    }
    return 0;
}

// Puts "." first and ".." second, then compares lower-cased bytes as unsigned values, with a
// shorter name ahead of one it begins: "ab", "B", "b.txt". The exact bytes decide last, which
// gives names differing only in case a fixed order.
bool name_less(const std::string& a, const std::string& b) {
    auto rank = [](const std::string& n) { return n == "." ? 0 : n == ".." ? 1 : 2; };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = ascii_lower(static_cast<unsigned char>(a[i]));
        const unsigned char y = ascii_lower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// If both are set, bare wins over wide, because list_pattern tests it first and returns.
struct DirOptions {
    bool wide = false;
    bool bare = false;
    bool all = false;
};

// One match, copied out of the search buffer because the next DosFindNext overwrites that buffer.
struct Entry {
    std::string name;
    FILESTATUS4 status;
};

// The directory a pattern searches, in the form the header shows: "C:\home\me".
std::string header_directory(const std::string& pattern) {
    // "C:\home\*.c" is cut at 7 and gives "C:\home". For "C:\*" (cut 2) and "\*" (cut 0) the
    // separator is kept, since "C:" alone would mean that drive's current directory.
    std::size_t cut = pattern.find_last_of("\\/");
    std::string dir;
    if (cut != std::string::npos)
        dir = pattern.substr(0, cut == 0 || (cut == 2 && pattern[1] == ':') ? cut + 1 : cut);
    else if (pattern.size() >= 2 && pattern[1] == ':')
        dir = pattern.substr(0, 2);
    else
        dir = ".";
    char buffer[4200];
    // A directory that cannot be resolved is shown as it was typed.
    if (sys_fullpath(buffer, dir.c_str(), sizeof buffer) != 0) return dir;
    std::string out = buffer;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// "dir\NUL": the null device in a directory, which exists when the directory does (batch files
// test directories so). Lists no entry.
int list_null_device(const std::string& pattern, const DirOptions& options) {
    std::size_t cut = pattern.find_last_of("\\/:");
    std::string directory = cut == std::string::npos ? "." : pattern.substr(0, cut + 1);
    FileStatus st;
    if (sys_stat(directory.c_str(), st) != 0 || !st.is_directory) {
        say("The system cannot find the path specified.\n");
        return 1;
    }
    if (options.bare) return 0;
    put_text("\n Directory of " + header_directory(pattern) + "\n\n");
    std::printf("%d file(s) %lld bytes used\n", 0, 0LL);
    return 0;
}

int list_pattern(std::string pattern, const DirOptions& options) {
    if (pattern.empty()) pattern = "*";
    {
        std::size_t cut = pattern.find_last_of("\\/:");
        std::string_view last =
            std::string_view(pattern).substr(cut == std::string::npos ? 0 : cut + 1);
        if (equal_ascii_nocase(last, "nul") && cut != std::string::npos)
            return list_null_device(pattern, options);
    }
    char last = pattern.back();
    FileStatus st;
    if (last == '\\' || last == '/' || last == ':')
        pattern += '*';
    else if (sys_stat(pattern.c_str(), st) == 0 && st.is_directory)
        pattern += "\\*";

    ULONG mask = FILE_DIRECTORY | FILE_READONLY | FILE_ARCHIVED;
    if (options.all) mask |= FILE_HIDDEN | FILE_SYSTEM;
    std::vector<Entry> entries;
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF4 found;
    ULONG count = 1;
    APIRET rc =
        DosFindFirst(pattern.c_str(), &handle, mask, &found, sizeof found, &count, FIL_STANDARD);
    if (rc == ERROR_PATH_NOT_FOUND || rc == ERROR_INVALID_DRIVE) {
        say("The system cannot find the path specified.\n");
        return 1;
    }
    if (rc == ERROR_ACCESS_DENIED) {
        say("SYS0005: Access is denied.\n");
        return 1;
    }
    while (rc == 0 && count > 0) {
        entries.push_back(Entry{found.achName, found});
        rc = DosFindNext(handle, &found, sizeof found, &count);
    }
    if (handle != HDIR_CREATE) DosFindClose(handle);
    if (options.bare)
        entries.erase(
            std::remove_if(entries.begin(), entries.end(),
                           [](const Entry& e) { return e.name == "." || e.name == ".."; }),
            entries.end());
    if (entries.empty()) {
        say("SYS0002: The system cannot find the file specified.\n");
        return 1;
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return name_less(a.name, b.name); });

    if (options.bare) {
        for (const Entry& e : entries)
            put_text(shown_on(stdout, e.name) + "\n");
        return 0;
    }
    put_text("\n Directory of " + shown_on(stdout, header_directory(pattern)) + "\n\n");
    long long bytes = 0;
    for (const Entry& e : entries)
        if (!(e.status.attrFile & FILE_DIRECTORY)) bytes += static_cast<long long>(e.status.cbFile);
    if (options.wide) {
        std::size_t width = 0;
        for (const Entry& e : entries)
            width = std::max(width, e.name.size() + 4);
        int columns = 80, lines = 25;
        console_size(stdout, &columns, &lines);
        std::size_t per_line = std::max<std::size_t>(1, static_cast<std::size_t>(columns) / width);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const std::string name = shown_on(stdout, e.name);
            std::string shown = e.status.attrFile & FILE_DIRECTORY ? "[" + name + "]" : name;
            bool line_end = (i + 1) % per_line == 0 || i + 1 == entries.size();
            if (!line_end) shown.resize(width, ' ');
            put_text(line_end ? shown + "\n" : shown);
        }
    } else {
        for (const Entry& e : entries) {
            FDATE d = e.status.fdateLastWrite;
            FTIME t = e.status.ftimeLastWrite;
            int day = d & 0x1f, month = (d >> 5) & 0xf, year = ((d >> 9) + 1980) % 100;
            int minute = (t >> 5) & 0x3f, hour = (t >> 11) & 0x1f;
            std::string size =
                e.status.attrFile & FILE_DIRECTORY
                    ? "<DIR>"
                    : std::to_string(static_cast<unsigned long long>(e.status.cbFile));
            char stamp[64];
            std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d  %02d:%02d  %10s  ", month, day,
                          year, hour, minute, size.c_str());
            put_text(stamp + shown_on(stdout, e.name) + "\n");
        }
    }
    std::printf("%d file(s) %lld bytes used\n", static_cast<int>(entries.size()), bytes);
    return 0;
}

} // namespace

int cmd_cd(Processor&, const Command& command) {
    const std::string& name = command.words[0].text;
    std::string path = name.size() > 2 && (name[2] == '.' || name[2] == '\\' || name[2] == '/')
                           ? name.substr(2)
                           : std::string();
    std::size_t i = 1;
    if (i < command.words.size() && equal_ascii_nocase(command.words[i].text, "/d")) ++i;
    for (; i < command.words.size(); ++i) {
        if (!path.empty()) path += ' ';
        path += command.words[i].text;
    }
    if (path.empty()) {
        char buffer[4200];
        if (sys_getcwd(buffer, sizeof buffer) != 0) {
            say("The system cannot find the path specified.\n");
            return 1;
        }
        put_text(shown_on(stdout, buffer) + "\n");
        return 0;
    }
    if (is_drive_only(path)) return change_drive(path[0]);
    if (sys_chdir_drive(path.c_str()) != 0) {
        say("The system cannot find the path specified.\n");
        return 1;
    }
    return 0;
}

// PUSHD [path]: saves the current drive and directory and changes to the path; without one it
// lists the saved directories, the last first.
int cmd_pushd(Processor& processor, const Command& command) {
    std::vector<std::string>& stack = processor.directory_stack();
    std::string path = std::string(trim_blanks(std::string_view(command.text).substr(command.name_end)));
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    if (path.empty()) {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            put_text(*it + "\n");
        return 0;
    }
    char buffer[4200];
    if (sys_getcwd(buffer, sizeof buffer) != 0) {
        say("The system cannot find the path specified.\n");
        return 1;
    }
    if (sys_chdir_drive(path.c_str()) != 0) {
        say("The system cannot find the path specified.\n");
        return 1;
    }
    stack.emplace_back(buffer);
    return 0;
}

// POPD: changes back to the directory the last PUSHD saved.
int cmd_popd(Processor& processor, const Command&) {
    std::vector<std::string>& stack = processor.directory_stack();
    if (stack.empty()) {
        say("The directory stack is empty.\n");
        return 1;
    }
    std::string directory = std::move(stack.back());
    stack.pop_back();
    if (sys_chdir_drive(directory.c_str()) != 0) {
        say("The system cannot find the path specified.\n");
        return 1;
    }
    return 0;
}

// Checks nothing itself: word 0 must exist and begin with the drive letter.
int cmd_drive(Processor&, const Command& command) {
    return change_drive(command.words[0].text[0]);
}

int cmd_dir(Processor&, const Command& command) {
    DirOptions options;
    std::vector<std::string> patterns;
    for (std::size_t i = 1; i < command.words.size(); ++i) {
        const std::string& w = command.words[i].text;
        // A word holds switches only if every character is a slash or a listed letter. "/w/b" and
        // "/wb" qualify, while "/bin" is a pattern because of its "i".
        if (w.size() < 2 || w[0] != '/' ||
            w.find_first_not_of("/wbapsonfWBAPSONF") != std::string::npos) {
            patterns.push_back(w);
            continue;
        }
        for (std::size_t k = 1; k < w.size(); ++k) {
            char c = ascii_lower(w[k]);
            if (c == 'w') options.wide = true;
            if (c == 'b') options.bare = true;
            if (c == 'a') options.all = true;
        }
    }
    if (patterns.empty()) patterns.push_back("*");
    int status = 0;
    // A pattern that fails does not stop the ones after it, but the status stays 1.
    for (const std::string& p : patterns)
        if (list_pattern(p, options) != 0) status = 1;
    return status;
}

} // namespace vosku::cmdproc
