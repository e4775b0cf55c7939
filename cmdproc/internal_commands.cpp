// The internal command table of cmd.exe with HELP, and the commands without host state: ECHO,
// REM, EXIT, CLS, MODE, VER, TYPE.
#include "cmdproc/internal_commands.h"
#include "cmdproc/output.h"

#include "base/builtin_summaries.h"
#include "base/text.h"
#include "base/visible_text.h"
#include "cmdproc/processor.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/pipeline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace vosku::cmdproc {

namespace {

// Where a command is internal, and whether it leaves the error level.
enum : unsigned {
    anywhere = 0,
    // In batch files only: on a line handed over with /C the name is the Linux program of
    // every system (date, time, mkdir, rmdir, rename).
    linux_on_c = 1,
    keeps_level = 2, // leaves the error level as it was when it succeeds
};

struct InternalEntry {
    const char* name;
    InternalHandler handler;
    unsigned flags;
    // The line HELP shows; null for another name of the command in the entry before it.
    const char* help;
};

const InternalEntry internal_table[] = {
    {"call", cmd_call, anywhere, "Runs a batch file (or :label of this one) and comes back."},
    {"cd", cmd_cd, anywhere, "Shows or changes the current directory; X: changes the drive."},
    {"chdir", cmd_cd, anywhere, nullptr},
    {"chcp", cmd_chcp, anywhere, "Shows or changes the code page."},
    {"cls", cmd_cls, anywhere, "Clears the screen."},
    {"copy", cmd_copy, anywhere, "Copies files; a+b joins them."},
    {"date", cmd_date, linux_on_c, "Shows the date."},
    {"del", cmd_del, anywhere, "Deletes files (/P asks for each, /N or /Q asks nothing)."},
    {"erase", cmd_del, anywhere, nullptr},
    {"detach", cmd_detach, anywhere, "Starts a program detached from the session."},
    {"dir", cmd_dir, anywhere, "Lists files and directories (/W, /B, /A)."},
    {"echo", cmd_echo, keeps_level, "Shows a text; ECHO ON and ECHO OFF switch the echo."},
    {"endlocal", cmd_endlocal, keeps_level, "Puts back what the last SETLOCAL saved."},
    {"exit", cmd_exit, anywhere, "Ends cmd.exe or the batch file (EXIT /B: or CALL :label)."},
    {"extproc", cmd_extproc, keeps_level,
     "On the first line: runs the batch file with another program."},
    {"for", cmd_for, keeps_level, "FOR %%v IN (set) DO command: runs the command for each name."},
    {"goto", cmd_goto, keeps_level, "Goes on at a :label line; GOTO :EOF ends the file."},
    {"help", cmd_help, keeps_level, "Lists the internal commands, or shows one."},
    {"if", cmd_if, keeps_level, "Runs a command on a condition; IF a==b ( ... ) ELSE ( ... )."},
    {"md", cmd_md, anywhere, "Makes directories."},
    {"mkdir", cmd_md, linux_on_c, nullptr},
    {"mode", cmd_mode, anywhere, "Sets the window size: MODE CO80,25."},
    {"move", cmd_move, anywhere, "Moves files and directories; *.a dir\\*.b renames them."},
    {"path", cmd_path, anywhere, "Shows or sets the program search path."},
    {"pause", cmd_pause, keeps_level, "Waits for a key."},
    {"popd", cmd_popd, anywhere, "Changes back to the directory of the last PUSHD."},
    {"prompt", cmd_prompt, anywhere, "Sets the prompt (PROMPT), or removes it."},
    {"pushd", cmd_pushd, anywhere, "Saves the current directory and changes to another."},
    {"rd", cmd_rd, anywhere, "Removes empty directories."},
    {"rmdir", cmd_rd, linux_on_c, nullptr},
    {"rem", cmd_rem, keeps_level, "A remark: does nothing."},
    {"ren", cmd_ren, anywhere, "Renames files; *.txt *.bak renames many."},
    {"rename", cmd_ren, linux_on_c, nullptr},
    {"set", cmd_set, anywhere, "Shows, sets or removes environment variables; SET /A computes."},
    {"setlocal", cmd_setlocal, keeps_level,
     "Saves the environment and the directory until ENDLOCAL."},
    {"shift", cmd_shift, keeps_level, "Moves %1 to %0, %2 to %1 and so on."},
    {"start", cmd_start, anywhere, "Starts a program in the background."},
    {"time", cmd_time, linux_on_c, "Shows the time."},
    {"type", cmd_type, anywhere, "Shows the contents of files."},
    {"ver", cmd_ver, anywhere, "Shows the version."},
    {"vol", cmd_vol, anywhere, "Shows the volume label of a drive."},
};

bool starts_with_name(const std::string& word, std::string_view name) {
    return word.size() > name.size() && starts_with_ascii_nocase(word, name);
}

bool only_blanks(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

InternalHandler find_internal(const Command& command, bool in_batch) {
    if (command.words.empty()) return nullptr;
    const Word& first = command.words[0];
    if (first.quoted) return nullptr;
    const std::string& w = first.text;
    for (const InternalEntry& e : internal_table)
        if (equal_ascii_nocase(w, e.name))
            return in_batch || !(e.flags & linux_on_c) ? e.handler : nullptr;
    if (starts_with_name(w, "echo") && w[4] == '.') return cmd_echo;
    if (starts_with_name(w, "path") && w[4] == '=') return cmd_path;
    if (starts_with_name(w, "cd") && (w[2] == '.' || w[2] == '\\' || w[2] == '/')) return cmd_cd;
    if (w.size() == 2 && is_ascii_letter(w[0]) && w[1] == ':') return cmd_drive;
    return nullptr;
}

std::vector<const char*> internal_command_names() {
    std::vector<const char*> names;
    for (const InternalEntry& e : internal_table)
        names.push_back(e.name);
    return names;
}

bool keeps_errorlevel(InternalHandler handler) {
    for (const InternalEntry& e : internal_table)
        if (e.handler == handler) return (e.flags & keeps_level) != 0;
    return false;
}

// HELP lists every command with its line, then the shell's built-ins; HELP name shows the line
// of that one (both, for a name that is an internal command and a built-in).
int cmd_help(Processor&, const Command& command) {
    auto padded = [](std::string names) {
        names.resize(std::max<std::size_t>(names.size() + 1, 16), ' ');
        return names;
    };
    auto show = [&padded](const InternalEntry* entry) {
        std::string names;
        for (const InternalEntry* e = entry; e < std::end(internal_table); ++e) {
            if (e != entry && (e->help || e->handler != entry->handler)) break;
            if (!names.empty()) names += ", ";
            for (const char* c = e->name; *c; ++c)
                names += ascii_upper(*c);
        }
        std::string line = padded(names);
        line += entry->help;
        if (entry->flags & linux_on_c) line += " (batch files)";
        put_text(line + "\n");
    };
    auto show_builtin = [&padded](const BuiltinSummary& entry) {
        put_text(padded(std::string(entry.name)) + entry.summary + " (vosku, see vosku(1))\n");
    };
    if (command.words.size() < 2) {
        for (const InternalEntry& e : internal_table)
            if (e.help) show(&e);
        std::fputs("On a line of the shell, DATE, TIME, MKDIR, RMDIR and RENAME run the Linux "
                   "programs.\n",
                   stdout);
        std::fputs("Lines: a & b, a && b, a || b, a | b, ( a & b ) > file, redirections < > >> "
                   "2> 2>&1.\n",
                   stdout);
        std::fputs("Job control is the shell's: jobs [-l], fg [n], bg [n] (jobs by number).\n",
                   stdout);
        std::fputs("\nThe built-in commands of the shell vosku, which runs them itself:\n", stdout);
        for (const BuiltinSummary& entry : builtin_summaries)
            show_builtin(entry);
        std::fputs("\nSee \"man vosku\" and \"man cmd.exe\" for the manual.\n", stdout);
        return 0;
    }
    int status = 0;
    for (std::size_t i = 1; i < command.words.size(); ++i) {
        const std::string& name = command.words[i].text;
        const InternalEntry* found = nullptr;
        for (const InternalEntry& e : internal_table)
            if (equal_ascii_nocase(name, e.name)) found = &e;
        while (found && !found->help)
            --found; // another name: the line is on the entry before it
        if (found) show(found);
        const BuiltinSummary* builtin = find_builtin_summary(name);
        if (builtin != nullptr) show_builtin(*builtin);
        if (found || builtin) continue;
        std::fflush(stdout);
        put_text("HELP: " + name + " is not an internal or built-in command.\n", stderr);
        status = 1;
    }
    return status;
}

int cmd_echo(Processor& processor, const Command& command) {
    std::string_view text = command.text;
    if (text.size() > 4 && text[4] == '.') { // ECHO.text
        put_text(std::string(text.substr(5)) + "\n");
        return 0;
    }
    std::string_view rest = text.substr(command.name_end);
    if (!rest.empty() && is_blank(rest[0])) rest.remove_prefix(1);
    if (only_blanks(rest)) {
        std::fputs(processor.echo_on() ? "ECHO is on.\n" : "ECHO is off.\n", stdout);
        return 0;
    }
    if (command.words.size() == 2 && !command.words[1].quoted &&
        (equal_ascii_nocase(command.words[1].text, "on") ||
         equal_ascii_nocase(command.words[1].text, "off"))) {
        processor.set_echo(equal_ascii_nocase(command.words[1].text, "on"));
        return 0;
    }
    put_text(std::string(rest) + "\n");
    return 0;
}

int cmd_rem(Processor&, const Command&) {
    return 0;
}

// EXIT [n]; EXIT /B [n] ends only the batch file or subroutine (without n with the error level).
int cmd_exit(Processor& processor, const Command& command) {
    std::size_t i = 1;
    bool frame_only = i < command.words.size() && !command.words[i].quoted &&
                      equal_ascii_nocase(command.words[i].text, "/b");
    if (frame_only) ++i;
    int status = i < command.words.size() ? std::atoi(command.words[i].text.c_str())
                 : frame_only        ? processor.errorlevel()
                                     : 0;
    processor.request_exit(status, frame_only);
    return status;
}

// "\e[2J" clears the screen, "\e[H" puts the cursor home; only a terminal gets them.
int cmd_cls(Processor&, const Command&) {
    if (!sys_isatty(stdout)) return 0;
    std::fputs("\x1b[2J\x1b[H", stdout);
    return 0;
}

// MODE COcols[,lines] and MODE CON COLS=c LINES=l resize the terminal with the xterm
// sequence "\e[8;lines;colst" (an empty field keeps the current size). Other forms are
// accepted and do nothing.
int cmd_mode(Processor&, const Command& command) {
    if (command.words.size() < 2) return 0;
    const std::string& device = command.words[1].text;
    long cols = 0, lines = 0;
    if (device.size() > 2 && starts_with_ascii_nocase(device, "co") && device[2] >= '0' &&
        device[2] <= '9') {
        char* end = nullptr;
        cols = std::strtol(device.c_str() + 2, &end, 10);
        if (*end == ',' && end[1] >= '0' && end[1] <= '9')
            lines = std::strtol(end + 1, nullptr, 10);
    } else if (equal_ascii_nocase(device, "con")) {
        for (std::size_t i = 2; i < command.words.size(); ++i) {
            const std::string& w = command.words[i].text;
            if (w.size() > 5 && starts_with_ascii_nocase(w, "cols="))
                cols = std::atol(w.c_str() + 5);
            if (w.size() > 6 && starts_with_ascii_nocase(w, "lines="))
                lines = std::atol(w.c_str() + 6);
        }
    } else {
        return 0;
    }
    if ((cols <= 0 && lines <= 0) || !sys_isatty(stdout)) return 0;
    std::string sequence = "\x1b[8;";
    if (lines > 0) sequence += std::to_string(lines);
    sequence += ';';
    if (cols > 0) sequence += std::to_string(cols);
    sequence += 't';
    std::fputs(sequence.c_str(), stdout);
    return 0;
}

int cmd_ver(Processor&, const Command&) {
    std::string name, release;
    host_system(name, release);
    std::printf("\nThe Operating System/2 Version is 2.45 (host: %s %s)\n", name.c_str(),
                release.c_str());
    return 0;
}

int cmd_type(Processor&, const Command& command) {
    if (command.words.size() < 2) {
        report_syntax_error();
        return 1;
    }
    int status = 0;
    char buffer[65536];
    for (std::size_t i = 1; i < command.words.size(); ++i) {
        std::FILE* file = sys_fopen(command.words[i].text.c_str(), "rb");
        if (!file) {
            std::fflush(stdout);
            put_text((sys_last_error() == ERROR_ACCESS_DENIED
                          ? "SYS0005: Access is denied: "
                          : "SYS0002: The system cannot find the file specified: ") +
                         shown_on(stderr, command.words[i].text) + "\n",
                     stderr);
            status = 1;
            continue;
        }
        std::size_t n;
        // A write that fails ends the copy; the failure is reported once the command is done.
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            if (std::fwrite(buffer, 1, n, stdout) < n) break;
        if (std::ferror(file)) { // a directory, or a read error
            std::fflush(stdout);
            put_text("SYS0005: Access is denied: " + shown_on(stderr, command.words[i].text) + "\n",
                     stderr);
            status = 1;
        }
        sys_fclose(file);
    }
    return status;
}

} // namespace vosku::cmdproc
