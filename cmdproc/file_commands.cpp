// DEL/ERASE, REN/RENAME, MOVE, MD/MKDIR and RD/RMDIR.
#include "cmdproc/file_patterns.h"
#include "cmdproc/internal_commands.h"
#include "cmdproc/output.h"
#include "cmdproc/processor.h"

#include "base/text.h"
#include "base/visible_text.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/find.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vosku::cmdproc {

namespace {

bool ends_with_separator(const std::string& name) {
    char last = name.empty() ? 0 : name.back();
    return last == '\\' || last == '/' || last == ':';
}

// The words of a command that are not switches; the switches' letters (folded) in `switches`.
// False, after the message, for a switch not among `allowed`. A command without switches
// (`allowed` empty) takes "/x" for a path.
bool split_words(const Command& command, std::string_view allowed, std::vector<std::string>& names,
                 std::string& switches) {
    for (std::size_t i = 1; i < command.words.size(); ++i) {
        const std::string& w = command.words[i].text;
        if (!allowed.empty() && w.size() == 2 && w[0] == '/' && !command.words[i].quoted) {
            char c = ascii_lower(w[1]);
            if (allowed.find(c) == std::string_view::npos) {
                report_syntax_error();
                return false;
            }
            switches += c;
            continue;
        }
        names.push_back(w);
    }
    return true;
}

bool wants(const std::string& switches, char c) {
    return switches.find(c) != std::string::npos;
}

void count_line(int count, const char* what) {
    std::printf("%9d file(s) %s.\n", count, what);
}

} // namespace

// DEL names [/P] [/N] [/Q]: deletes the files the names match; a directory stands for all its files.
// Deleting every file of a directory asks first when someone at a terminal can answer (not with
// /N or /Q); /P asks for each file. Read-only files are refused.
int cmd_del(Processor&, const Command& command) {
    std::vector<std::string> names;
    std::string switches;
    if (!split_words(command, "pnfq", names, switches)) return 1;
    if (names.empty()) {
        report_syntax_error();
        return 1;
    }
    bool each = wants(switches, 'p');
    bool quiet = wants(switches, 'n') || wants(switches, 'q');
    int status = 0;
    for (const std::string& name : names) {
        std::string pattern = name;
        bool everything = false;
        if (!has_wildcards(name) && is_directory(name)) {
            pattern = ends_with_separator(name) ? name + "*" : name + "\\*";
            everything = true;
        } else {
            const auto split = split_name(name);
            everything = split.name == "*" || split.name == "*.*";
        }
        std::vector<FoundEntry> found;
        APIRET rc = find_entries(pattern, false, found);
        if (rc != NO_ERROR) {
            report_file_error(rc, name);
            status = 1;
            continue;
        }
        if (everything && !quiet && !each && sys_isatty(stdin) &&
            !ask_yes_no("Are you sure (Y/N)? "))
            continue;
        for (const FoundEntry& f : found) {
            if (f.attributes & FILE_DIRECTORY) continue;
            if (each && !ask_yes_no(f.path + ", Delete (Y/N)? ")) continue;
            rc = f.attributes & FILE_READONLY ? ERROR_ACCESS_DENIED : sys_remove(f.path.c_str());
            if (rc != NO_ERROR) {
                report_file_error(rc, f.path);
                status = 1;
            }
        }
    }
    return status;
}

// REN old new: the new name has no directory part; wildcards in it take their characters from
// each old name. An existing name is never replaced.
int cmd_ren(Processor&, const Command& command) {
    std::vector<std::string> names;
    std::string switches;
    if (!split_words(command, "", names, switches)) return 1;
    if (names.size() != 2 || !split_name(names[1]).directory.empty()) {
        report_syntax_error();
        return 1;
    }
    const std::string& old_name = names[0];
    const std::string& new_name = names[1];
    std::vector<FoundEntry> found;
    APIRET rc = find_entries(old_name, !has_wildcards(split_name(old_name).name), found);
    if (rc != NO_ERROR) {
        report_file_error(rc, old_name);
        return 1;
    }
    std::string directory = split_name(old_name).directory;
    int status = 0;
    for (const FoundEntry& f : found) {
        std::string name =
            has_wildcards(new_name) ? apply_name_template(f.name, new_name) : new_name;
        if (name.empty() || name == "." || name == ".." || has_wildcards(name)) {
            report_file_error(ERROR_INVALID_NAME, name.empty() ? new_name : name);
            status = 1;
            continue;
        }
        std::string target = directory + name;
        rc = sys_move(f.path.c_str(), target.c_str());
        if (rc != NO_ERROR) {
            report_file_error(rc, rc == ERROR_FILE_EXISTS ? target : f.path);
            status = 1;
        }
    }
    return status;
}

// MOVE source target: files (wildcards) or a directory into a directory, or one of them to a
// new name. An existing name is never replaced; between file systems a file is copied and then
// deleted.
int cmd_move(Processor&, const Command& command) {
    std::vector<std::string> names;
    std::string switches;
    if (!split_words(command, "", names, switches)) return 1;
    if (names.size() != 2) {
        report_syntax_error();
        return 1;
    }
    const std::string& source = names[0];
    const std::string& target = names[1];
    bool wild = has_wildcards(split_name(source).name);
    std::vector<FoundEntry> found;
    APIRET rc = find_entries(source, !wild, found);
    if (rc != NO_ERROR) {
        report_file_error(rc, source);
        return 1;
    }
    // A target with wildcards in its name is a template for each name (as REN has them), in
    // the directory before it.
    SplitName target_parts = split_name(target);
    bool templated = has_wildcards(target_parts.name);
    if (templated && (has_wildcards(target_parts.directory) ||
                      (!target_parts.directory.empty() && !is_directory(target_parts.directory)))) {
        report_file_error(ERROR_PATH_NOT_FOUND, target);
        return 1;
    }
    bool into_directory = !templated && (ends_with_separator(target) || is_directory(target));
    if (!into_directory && !templated && found.size() > 1) {
        std::fflush(stdout);
        std::fputs("Cannot move multiple files to a single file.\n", stderr);
        return 1;
    }
    std::string prefix = ends_with_separator(target) ? target : target + "\\";
    int moved = 0, status = 0;
    for (const FoundEntry& f : found) {
        std::string to = into_directory ? prefix + f.name : target;
        if (templated) {
            std::string name = apply_name_template(f.name, target_parts.name);
            if (name.empty() || name == "." || name == ".." || has_wildcards(name)) {
                report_file_error(ERROR_INVALID_NAME, name.empty() ? target : name);
                status = 1;
                continue;
            }
            to = target_parts.directory + name;
        }
        if (wild) put_text(shown_on(stdout, f.path) + "\n");
        rc = sys_move(f.path.c_str(), to.c_str());
        if (rc == ERROR_NOT_SAME_DEVICE && !(f.attributes & FILE_DIRECTORY)) {
            FileStatus existing;
            if (sys_stat(to.c_str(), existing) == 0) {
                rc = ERROR_FILE_EXISTS;
            } else if (!write_copy({f.path}, to)) {
                status = 1;
                continue; // write_copy said why
            } else {
                rc = sys_remove(f.path.c_str());
                if (rc != NO_ERROR) {
                    report_file_error(rc, f.path);
                    status = 1;
                    continue;
                }
            }
        }
        if (rc != NO_ERROR) {
            bool target_side = rc == ERROR_FILE_EXISTS || rc == ERROR_PATH_NOT_FOUND;
            report_file_error(rc, target_side ? to : f.path);
            status = 1;
            continue;
        }
        ++moved;
    }
    count_line(moved, "moved");
    return status;
}

int cmd_md(Processor&, const Command& command) {
    std::vector<std::string> names;
    std::string switches;
    if (!split_words(command, "", names, switches)) return 1;
    if (names.empty()) {
        report_syntax_error();
        return 1;
    }
    int status = 0;
    for (const std::string& name : names) {
        APIRET rc = sys_mkdir(name.c_str());
        if (rc != NO_ERROR) {
            report_file_error(rc, name);
            status = 1;
        }
    }
    return status;
}

int cmd_rd(Processor&, const Command& command) {
    std::vector<std::string> names;
    std::string switches;
    if (!split_words(command, "", names, switches)) return 1;
    if (names.empty()) {
        report_syntax_error();
        return 1;
    }
    int status = 0;
    for (const std::string& name : names) {
        APIRET rc = sys_rmdir(name.c_str());
        if (rc != NO_ERROR) {
            report_file_error(rc, name);
            status = 1;
        }
    }
    return status;
}

} // namespace vosku::cmdproc
