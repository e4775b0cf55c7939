// The internal command table of cmd.exe and the commands without host state: ECHO, REM, EXIT,
// CLS, MODE, VER, TYPE.
#include "cmdproc/internal_commands.h"
#include "base/text.h"
#include "cmdproc/output.h"

#include "cmdproc/processor.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/pipeline.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vosku::cmdproc {

namespace {

struct InternalEntry {
    const char* name;
    InternalHandler handler;
};

const InternalEntry internal_table[] = {
    {"cd", cmd_cd},         {"chdir", cmd_cd}, {"chcp", cmd_chcp}, {"cls", cmd_cls},
    {"detach", cmd_detach}, {"dir", cmd_dir},  {"echo", cmd_echo}, {"exit", cmd_exit},
    {"mode", cmd_mode},     {"rem", cmd_rem},  {"set", cmd_set},   {"start", cmd_start},
    {"type", cmd_type},     {"ver", cmd_ver},
};

bool starts_with_name(const std::string& word, std::string_view name) {
    return word.size() > name.size() && starts_with_ascii_nocase(word, name);
}

bool only_blanks(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

InternalHandler find_internal(const Command& command) {
    if (command.words.empty()) return nullptr;
    const Word& first = command.words[0];
    if (first.quoted) return nullptr;
    const std::string& w = first.text;
    for (const InternalEntry& e : internal_table)
        if (equal_ascii_nocase(w, e.name)) return e.handler;
    if (starts_with_name(w, "echo") && w[4] == '.') return cmd_echo;
    if (starts_with_name(w, "cd") && (w[2] == '.' || w[2] == '\\' || w[2] == '/')) return cmd_cd;
    if (w.size() == 2 && is_ascii_letter(w[0]) && w[1] == ':') return cmd_drive;
    return nullptr;
}

int cmd_echo(Processor&, const Command& command) {
    std::string_view text = command.text;
    if (text.size() > 4 && text[4] == '.') { // ECHO.text
        put_text(std::string(text.substr(5)) + "\n");
        return 0;
    }
    std::string_view rest = text.substr(command.name_end);
    if (!rest.empty() && is_blank(rest[0])) rest.remove_prefix(1);
    if (only_blanks(rest)) {
        std::fputs("ECHO is on.\n", stdout);
        return 0;
    }
    put_text(std::string(rest) + "\n");
    return 0;
}

int cmd_rem(Processor&, const Command&) {
    return 0;
}

int cmd_exit(Processor& processor, const Command& command) {
    int status = command.words.size() > 1 ? std::atoi(command.words[1].text.c_str()) : 0;
    processor.request_exit(status);
    return status;
}

// "\e[2J" clears the screen, "\e[H" puts the cursor home.
int cmd_cls(Processor&, const Command&) {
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
                         command.words[i].text + "\n",
                     stderr);
            status = 1;
            continue;
        }
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            std::fwrite(buffer, 1, n, stdout);
        if (std::ferror(file)) { // a directory, or a read error
            std::fflush(stdout);
            put_text("SYS0005: Access is denied: " + command.words[i].text + "\n", stderr);
            status = 1;
        }
        sys_fclose(file);
    }
    return status;
}

} // namespace vosku::cmdproc
