// What the file commands share: names with wildcards found through the directory search, the
// name templates of REN and COPY, their messages, and their questions.
#include "cmdproc/file_patterns.h"

#include "base/text.h"
#include "base/visible_text.h"
#include "cmdproc/output.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/find.h"

#include <algorithm>
#include <cstdio>

namespace vosku::cmdproc {

namespace {

// Does the work the file commands share: splitting paths, finding entries, building new names,
// reporting errors and asking questions. find_entries relies on split_name for the directory to
// put back in front of each found name, and sorts with name_less, so that commands handle files in
// name order with case ignored. Result codes go back to the caller, which passes them to
// report_file_error for the message.
bool name_less(const FoundEntry& a, const FoundEntry& b) {
    std::size_t n = std::min(a.name.size(), b.name.size());
    for (std::size_t i = 0; i < n; ++i)
        if (ascii_lower(a.name[i]) != ascii_lower(b.name[i]))
            return static_cast<unsigned char>(ascii_lower(a.name[i])) <
                   static_cast<unsigned char>(ascii_lower(b.name[i]));
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
}

// The message texts of the result codes the file commands meet.
struct FileMessage {
    APIRET code;
    const char* text;
};

// Searched by report_file_error; a code without a row here is reported as a general failure.
const FileMessage file_messages[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified"},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file"},
    {ERROR_ACCESS_DENIED, "Access is denied"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command"},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified"},
    {ERROR_CURRENT_DIRECTORY, "The directory cannot be removed"},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive"},
    {ERROR_NOT_READY, "The drive is not ready"},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process"},
    {ERROR_FILE_EXISTS, "The file already exists"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect"},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device"},
    {ERROR_BROKEN_PIPE, "The pipe has been ended"},
    {ERROR_DISK_FULL, "There is not enough space on the disk"},
    {ERROR_INVALID_NAME, "The file name, directory name, or volume label syntax is incorrect"},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty"},
    {ERROR_FILENAME_EXCED_RANGE, "The file name or extension is too long"},
};

} // namespace

// The directory part keeps its closing separator or drive colon, so joining both parts gives the
// path back: "C:a.txt" splits into "C:" and "a.txt", "x\y" into "x\" and "y". After a final
// separator the name is empty.
SplitName split_name(std::string_view path) {
    std::size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    std::size_t cut = start;
    for (std::size_t i = start; i < path.size(); ++i) {
        // The second byte of a double-byte character can have the value of a backslash, so the
        // pair is stepped over as a whole.
        if (is_process_lead_byte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (path[i] == '\\' || path[i] == '/') cut = i + 1;
    }
    return SplitName{std::string(path.substr(0, cut)), std::string(path.substr(cut))};
}

bool has_wildcards(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// Appends the sorted matches to `out` and leaves it untouched on failure. `directories` matters
// only for patterns with wildcards.
APIRET find_entries(const std::string& pattern, bool directories, std::vector<FoundEntry>& out) {
    SplitName split = split_name(pattern);
    bool wild = has_wildcards(split.name);
    ULONG mask = FILE_READONLY | FILE_ARCHIVED;
    // A name without wildcards is meant exactly, so it is found even if it is a directory, hidden
    // or a system file.
    if (!wild)
        mask |= FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM;
    else {
        if (directories) mask |= FILE_DIRECTORY;
        // A pattern such as ".*" asks for hidden entries as well.
        if (!split.name.empty() && split.name[0] == '.') mask |= FILE_HIDDEN;
    }
    std::vector<FoundEntry> found;
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF4 entry;
    ULONG count = 1;
    APIRET rc =
        DosFindFirst(pattern.c_str(), &handle, mask, &entry, sizeof entry, &count, FIL_STANDARD);
    // Callers thus see the same code whether the search matched nothing or only entries dropped
    // below.
    if (rc == ERROR_NO_MORE_FILES) return ERROR_FILE_NOT_FOUND;
    if (rc != NO_ERROR) return rc;
    while (rc == NO_ERROR && count > 0) {
        std::string name = entry.achName;
        if (!wild || (name != "." && name != ".."))
            found.push_back(FoundEntry{split.directory + name, name, entry.attrFile, entry.cbFile});
        rc = DosFindNext(handle, &entry, sizeof entry, &count);
    }
    DosFindClose(handle);
    if (found.empty()) return ERROR_FILE_NOT_FOUND;
    std::sort(found.begin(), found.end(), name_less);
    out.insert(out.end(), found.begin(), found.end());
    return NO_ERROR;
}

bool is_directory(const std::string& path) {
    FileStatus status;
    return !path.empty() && !has_wildcards(path) && sys_stat(path.c_str(), status) == 0 &&
           status.is_directory;
}

// Walks the template while `at` follows along in the old name. "report.txt" with "*.bak": "*"
// copies "report", "." moves past the old dot, and the letters give "report.bak".
std::string apply_name_template(std::string_view name, std::string_view pattern) {
    std::string out;
    std::size_t at = 0; // the place in the name
    for (std::size_t t = 0; t < pattern.size(); ++t) {
        char c = pattern[t];
        if (c == '*') {
            if (t + 1 >= pattern.size()) {
                out += name.substr(at);
                at = name.size();
                continue;
            }
            char next = ascii_lower(pattern[t + 1]);
            std::size_t stop = name.size();
            // Searching from the end stops "*" at the last match of the next template character:
            // "a.b.c" with "*.x" becomes "a.b.x". Without a match the rest of the name is copied.
            for (std::size_t k = name.size(); k > at; --k)
                if (ascii_lower(name[k - 1]) == next) {
                    stop = k - 1;
                    break;
                }
            out += name.substr(at, stop - at);
            at = stop;
        } else if (c == '?') {
            if (at < name.size() && name[at] != '.') out += name[at++];
        } else if (c == '.') {
            // Skips what is left before the next dot, so that the extensions line up: "report.txt"
            // with "x.*" gives "x.txt".
            std::size_t dot = name.find('.', at);
            at = dot == std::string_view::npos ? name.size() : dot + 1;
            out += '.';
        } else {
            out += c;
            // A literal replaces one old character but does not step over a dot: "data1" with "x*"
            // gives "xata1".
            if (at < name.size() && name[at] != '.') ++at;
        }
    }
    // "README" with "*.*" first yields "README." and loses the dot here. The result can be empty,
    // which callers must check.
    while (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

void report_file_error(APIRET code, std::string_view name) {
    const char* text = "A device attached to the system is not functioning";
    APIRET shown = ERROR_GEN_FAILURE;
    for (const FileMessage& m : file_messages)
        if (m.code == code) {
            text = m.text;
            shown = code;
        }
    char number[16];
    // Pads the code to four digits, so 5 appears as SYS0005.
    std::snprintf(number, sizeof number, "SYS%04lu: ", shown);
    std::fflush(stdout);
    std::string line = number + std::string(text);
    if (!name.empty()) line += ": " + shown_on(stderr, name);
    put_text(line + "\n", stderr);
}

bool ask_yes_no(const std::string& question) {
    // Byte by byte: what follows the answer in a pipe is left for the programs after us.
    static bool unbuffered = std::setvbuf(stdin, nullptr, _IONBF, 0) == 0;
    (void)unbuffered;
    // Asks again until an answer begins with y or n in either case.
    for (;;) {
        put_text(question);
        std::fflush(stdout);
        int first = 0;
        int c;
        // Keeps the first non-blank character but reads the whole line, so its remainder does not
        // answer the next question.
        while ((c = std::fgetc(stdin)) != EOF && c != '\n')
            if (first == 0 && c != ' ' && c != '\t') first = c;
        // End of input without an answer counts as no; otherwise the question would repeat
        // forever.
        if (first == 0 && c == EOF) {
            std::fputs("\n", stdout);
            return false;
        }
        if (ascii_lower(static_cast<char>(first)) == 'y') return true;
        if (ascii_lower(static_cast<char>(first)) == 'n') return false;
    }
}

} // namespace vosku::cmdproc
