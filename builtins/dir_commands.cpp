// The directory commands cd (cds, chdir), pwd, pushd, popd and dirs, and the cd searches along
// CDPATH and CDSHORT.
#include "builtins/dir_commands.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/text.h"
#include "base/visible_text.h"
#include "exec/executor.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/list_items.h"
#include "platform/system_info.h"
#include "session/current_directory.h"
#include "session/dirscan.h"
#include "session/local_variables.h"
#include "statement/arglist.h"
#include "statement/session.h"

namespace vosku {

namespace {

using Words = std::vector<std::string>;

// The current-directory text; false when only the drive could be read.
bool read_current(char* buffer) {
    char* end = current_directory(buffer);
    return end - buffer > 2;
}

std::string plain_word(ArgList& args, int index) {
    StrBuffer buffer;
    copy_argument(args, index, buffer, copy_plain);
    return std::string(buffer.text, static_cast<std::size_t>(buffer.length));
}

std::string raw_word(ArgList& args, int index) {
    TextSpan span = args.word(index);
    return std::string(span.text, static_cast<std::size_t>(span.length));
}

// Changes directory without touching CWD; restores the drive when the change failed after the
// drive had been switched. 0, or the reason of the failure.
APIRET change_quietly(const char* path) {
    char drive = current_drive();
    const APIRET rc = sys_chdir_drive(path);
    if (rc == NO_ERROR) return NO_ERROR;
    // The drive was current a moment ago: going back to it does not fail.
    if (current_drive() != drive) (void)set_current_drive(drive);
    return rc;
}

// Reports a directory that could not be entered: access denied as such, anything else as no
// such directory. No prefix when `path` is null.
void report_unreachable(const char* path, APIRET reason) {
    const MessageCode code =
        reason == ERROR_ACCESS_DENIED ? msg_access_denied : msg_no_such_directory;
    if (path == nullptr)
        report(code);
    else
        report(code, path);
}

int write_pwd(ArgList& args) {
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "vosku");
        return 1;
    }
    char directory[directory_buffer_size];
    current_directory(directory);
    std::fprintf(out, "%s\n", directory);
    return 0;
}

// Splits the directory words into path components (a word may hold "\\" or "/").
Words components_of(const Words& words) {
    Words parts;
    for (const std::string& word : words) {
        const char* p = word.c_str();
        while (*p != '\0') {
            const char* start = p;
            while (*p != '\0' && *p != '\\' && *p != '/')
                p = next_char(p);
            if (p != start) parts.emplace_back(start, static_cast<std::size_t>(p - start));
            while (*p == '\\' || *p == '/')
                ++p;
        }
    }
    return parts;
}

// Depth-first search for directories matching the components from `index` on, starting in the
// current directory. On failure the current directory is what it was.
bool short_search(const Words& components, std::size_t index, unsigned flags) {
    if (index == components.size()) return true;
    if (interrupted()) return false;
    const std::string& w = components[index];
    std::string patterns[2];
    int pattern_count = 0;
    if (w == "*") {
        patterns[pattern_count++] = "*";
    } else {
        patterns[pattern_count++] = w + "*";
        if (flags & CD_SHORT_SUBSTRING) patterns[pattern_count++] = "*" + w + "*";
    }
    char here[directory_buffer_size];
    if (sys_getcwd(here, sizeof here) != 0) return false;
    for (int i = 0; i < pattern_count; ++i) {
        DirScan scan;
        scan.query_ea_size = false;
        scan.names_only = true;
        scan.open_pattern(patterns[i].c_str(), all_file_attributes);
        for (; scan.valid(); scan.next()) {
            if (interrupted()) return false;
            const char* name = scan.name();
            unsigned attributes = scan.attributes();
            if (name[0] == '.') continue;
            if (!(attributes & attr_directory) || (attributes & (attr_hidden | attr_system)))
                continue;
            if (sys_chdir(name) != 0) continue;
            if (short_search(components, index + 1, flags)) return true;
            // Back to where the search stood; ".." would be wrong after a symbolic link. When that
            // directory has gone, the names left would be looked up in the wrong place.
            if (sys_chdir(here) != 0) return false;
        }
    }
    return false;
}

// The decimal number after "+" in `word` (0 when there is none), clamped to the int range.
int stack_number(const std::string& word) {
    long value = std::strtol(word.c_str() + 1, nullptr, 10);
    if (value > 1000000000L) return 1000000000;
    if (value < -1000000000L) return -1000000000;
    return static_cast<int>(value);
}

bool directory_exists(const std::string& path) {
    FileStatus status;
    return sys_stat(path.c_str(), status) == 0 && status.is_directory;
}

} // namespace

int change_dir(Session& session, const char* path) {
    if (path[0] != '\0' && path[1] == ':' && !is_lead_byte(static_cast<unsigned char>(path[0]))) {
        char directory[directory_buffer_size];
        DosError(0);
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        APIRET result = sys_getdcwd(letter, directory, sizeof directory);
        DosError(1);
        if (result == ERROR_INVALID_DRIVE) {
            report(msg_no_drive, path);
            return ERROR_INVALID_DRIVE;
        }
    }
    if (const APIRET rc = change_quietly(path); rc != NO_ERROR) return static_cast<int>(rc);
    update_cwd_variable(session.variables);
    return 0;
}

int cd_core(Session& session, ArgList& args, unsigned flags) {
    Words words;
    for (int i = 1; i < args.count; ++i) {
        std::string word = plain_word(args, i);
        if (!word.empty() && word[0] == '-') {
            switch (word.size() > 1 ? word[1] : '\0') {
            case 'P':
            case 'p':
                flags |= CD_PATH;
                break;
            case 'S':
            case 's':
                flags |= CD_SHORT_SUBSTRING;
                break;
            case 'T':
            case 't':
                flags |= CD_SHORT_PREFIX;
                break;
            case '\0':
                flags |= CD_PREVIOUS;
                break;
            default:
                break;
            }
            continue;
        }
        words.push_back(std::move(word));
    }
    char before[directory_buffer_size];
    current_directory(before);

    if (words.empty() && !(flags & CD_PREVIOUS)) {
        if (!shell_options.cd_goto_home) return write_pwd(args);
        const char* home = session.variables.get("HOME");
        if (home != nullptr && change_dir(session, home) == 0) {
            session.directories.set_previous(before);
            return 0;
        }
        report(msg_bad_home);
        return -1;
    }

    std::string target =
        (flags & CD_PREVIOUS) ? std::string(session.directories.previous()) : words[0];
    const int direct = change_dir(session, target.c_str());
    bool done = direct == 0;

    if (!done && (flags & CD_PATH)) {
        if (const char* list = session.variables.get("CDPATH")) {
            const std::string entries = list; // the variable may change while we search
            ListItems items(entries.c_str(), ';', is_lead_byte);
            for (std::string_view item; !done && items.next_nonempty(item);) {
                std::string candidate(item);
                char last = candidate.back();
                if (last != '\\' && last != '/' && last != ':') candidate += '\\';
                candidate += target;
                if (directory_exists(candidate) && change_dir(session, candidate.c_str()) == 0)
                    done = true;
            }
        }
    }

    if (!done && (flags & (CD_SHORT_SUBSTRING | CD_SHORT_PREFIX)) && !words.empty()) {
        if (const char* drives = session.variables.get("CDSHORT")) {
            std::string letters = drives;
            Words components = components_of(words);
            char home_drive = current_drive();
            for (char c : letters) {
                unsigned char u = static_cast<unsigned char>(c);
                if (u >= 0x80 || !std::isalpha(u)) continue;
                char letter = static_cast<char>(std::toupper(u));
                if (set_current_drive(letter) != 0) continue;
                char remembered[directory_buffer_size];
                bool have_remembered = sys_getcwd(remembered, sizeof remembered) == 0;
                if (sys_chdir("\\") == 0 && short_search(components, 0, flags)) {
                    done = true;
                    break;
                }
                // Only the drive's own current directory is at stake: when the remembered one
                // has gone, the drive keeps the one the search left it in.
                if (have_remembered) (void)sys_chdir(remembered);
            }
            // The drive was current before the search: going back to it does not fail.
            if (!done) (void)set_current_drive(home_drive);
            update_cwd_variable(session.variables);
        }
    }

    if (!done) {
        // No search found another way in: the direct change tells why.
        report_unreachable(words.empty() ? nullptr : words[0].c_str(), static_cast<APIRET>(direct));
        return -1;
    }
    update_cwd_variable(session.variables);
    session.directories.set_previous(before);
    return 0;
}

int print_dir_stack(Session& session, ArgList& args, bool verbose) {
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "vosku");
        return 1;
    }
    std::string home;
    if (const char* value = session.variables.get("HOME")) {
        for (const char* p = value; *p != '\0';) {
            const char* after = next_char(p);
            if (after - p == 1 && *p == '\\') {
                home += '/';
            } else {
                home.append(p, static_cast<std::size_t>(after - p));
            }
            p = after;
        }
    }
    // The rest of `path` after HOME when it begins with it (ASCII case ignored), else null.
    auto home_rest = [&home](const char* path) -> const char* {
        if (home.empty() || !starts_with_ascii_nocase(path, home)) return nullptr;
        return path + home.size();
    };
    char current[directory_buffer_size];
    current_directory(current);
    const DirStack& stack = session.dir_stack;
    int size = stack.size();
    for (int i = 0; i <= size; ++i) {
        const char* path = i == 0 ? current : stack.at(i);
        const char* rest = home_rest(path);
        // A directory name cannot act on the terminal.
        const std::string shown = shown_on(out, rest != nullptr ? rest : path);
        if (verbose) {
            std::fprintf(out, rest != nullptr ? "%-8d~%s\n" : "%-8d%s\n", i, shown.c_str());
        } else {
            if (i > 0) std::fputc(' ', out);
            if (rest != nullptr) std::fputc('~', out);
            std::fputs(shown.c_str(), out);
        }
    }
    if (!verbose) std::fputc('\n', out);
    return 0;
}

int cmd_cd(Session& session, std::FILE*, ArgList& args) {
    unsigned flags = 0;
    TextSpan name = args.word(0);
    if (name.length >= 3 && (name.text[2] == 's' || name.text[2] == 'S'))
        flags |= CD_SHORT_SUBSTRING;
    if (args.count <= 1) {
        if (!shell_options.cd_goto_home) return write_pwd(args);
        char before[directory_buffer_size];
        current_directory(before);
        const char* home = session.variables.get("HOME");
        bool failed = home == nullptr || change_dir(session, home) != 0;
        if (failed) report(msg_bad_home, "chdir");
        session.directories.set_previous(before);
        return failed ? 1 : 0;
    }
    return cd_core(session, args, flags) == 0 ? 0 : 1;
}

int cmd_pwd(Session&, std::FILE*, ArgList& args) {
    return write_pwd(args);
}

int cmd_dirs(Session& session, std::FILE*, ArgList& args) {
    bool verbose = false;
    bool unknown = false;
    for (int i = 1; i < args.count; ++i) {
        std::string word = raw_word(args, i);
        if (word.empty() || word[0] != '-') continue;
        for (std::size_t k = 1; k < word.size(); ++k) {
            if (word[k] == 'v') {
                verbose = true;
            } else {
                char option[3] = {'-', word[k], '\0'};
                report(msg_unknown_option, option);
                unknown = true;
            }
        }
    }
    // An unknown option is reported, and the stack is listed all the same.
    const int listed = print_dir_stack(session, args, verbose);
    return unknown ? 1 : listed;
}

namespace {

// Changes to the directory on top of the stack and takes it off; before (the directory left)
// becomes the previous directory. False, with the error reported, when the change fails.
bool go_to_stack_top(Session& session, DirStack& stack, const char* before) {
    std::string top = stack.at(1);
    if (const int rc = change_dir(session, top.c_str()); rc != 0) {
        report_unreachable(top.c_str(), static_cast<APIRET>(rc));
        return false;
    }
    session.directories.set_previous(before);
    stack.pop();
    return true;
}

} // namespace

int cmd_pushd(Session& session, std::FILE*, ArgList& args) {
    char before[directory_buffer_size];
    bool have_before = read_current(before);
    bool verbose = false;
    unsigned flags = 0;
    int operand = 0;
    for (int i = 1; i < args.count; ++i) {
        std::string word = raw_word(args, i);
        if (word == "-") {
            flags |= CD_PREVIOUS;
            operand = i;
        } else if (!word.empty() && word[0] == '-') {
            if (word.find('v', 1) != std::string::npos) verbose = true;
        } else {
            operand = i;
        }
    }
    DirStack& stack = session.dir_stack;
    if (operand == 0) {
        if (stack.empty()) {
            report(msg_dir_stack_empty);
            return 1;
        }
        if (!go_to_stack_top(session, stack, before)) return 1;
        stack.push(before);
        return print_dir_stack(session, args, verbose);
    }
    std::string word = raw_word(args, operand);
    if (!word.empty() && word[0] == '+') {
        int n = stack_number(word);
        if (n <= 0) {
            report(msg_no_file_or_directory, plain_word(args, operand).c_str());
            return 1;
        }
        if (stack.size() < n) {
            report(msg_stack_number);
            return 1;
        }
        std::string entry = stack.at(n);
        if (!have_before) {
            report(msg_no_current_directory);
            return 1;
        }
        if (const int rc = change_dir(session, entry.c_str()); rc != 0) {
            report_unreachable(entry.c_str(), static_cast<APIRET>(rc));
            return 1;
        }
        session.directories.set_previous(before);
        stack.append(before);
        for (int i = 1; i < n; ++i)
            stack.rotate();
        stack.pop();
        return print_dir_stack(session, args, verbose);
    }
    if (cd_core(session, args, flags) != 0) return 1;
    session.directories.set_previous(before);
    stack.push(before);
    return print_dir_stack(session, args, verbose);
}

int cmd_popd(Session& session, std::FILE*, ArgList& args) {
    bool verbose = false;
    int n = 0;
    for (int i = 1; i < args.count; ++i) {
        std::string word = raw_word(args, i);
        if (word.empty()) continue;
        if (word[0] == '-') {
            if (word.find('v', 1) != std::string::npos) verbose = true;
        } else if (word[0] == '+') {
            n = stack_number(word);
            if (n <= 0) {
                report(msg_no_such_directory, "popd");
                return 1;
            }
        }
    }
    DirStack& stack = session.dir_stack;
    if (stack.empty()) {
        report(msg_dir_stack_empty, "popd");
        return 1;
    }
    if (n == 0) {
        char before[directory_buffer_size];
        current_directory(before);
        if (!go_to_stack_top(session, stack, before)) return 1;
    } else if (!stack.remove(n)) {
        report(msg_dir_stack_empty, "popd");
        return 1;
    }
    return print_dir_stack(session, args, verbose);
}

} // namespace vosku
