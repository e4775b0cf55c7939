// OSC 7 and OSC 133 for the interactive loop.
#include "core/terminal_marks.h"

#include <cstdio>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/state_registry.h"
#include "session/local_variables.h"
#include "session/terminal_kind.h"

namespace vosku {

namespace {

// The file's record: the directory the last OSC 7 named (host form); empty before the first.
struct TerminalMarks {
    std::string announced_directory;
};
TerminalMarks terminal_marks;

void reset_terminal_marks() {
    terminal_marks = TerminalMarks();
}

const StateRecord terminal_marks_record("core/terminal_marks", StateScope::program,
                                        reset_terminal_marks);

// "file://host/path" with every byte outside the unreserved characters and "/" as %XX.
std::string directory_url(const std::string& host_path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://" + host_node_name();
    for (unsigned char c : host_path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || std::strchr("/-._~", c) != nullptr;
        if (plain && c != '\0') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

} // namespace

bool terminal_marks_on(const LocalVariables& variables) {
    if (!sys_isatty(stdout) || plain_terminal(variables)) return false;
    const char* setting = variables.get("VOSKU_SHELL_INTEGRATION");
    return setting == nullptr || std::strcmp(setting, "0") != 0;
}

std::string marked_prompt(const char* prompt) {
    std::string marked = "\x1b]133;A\x07";
    char directory[1024];
    std::string host;
    if (sys_getcwd(directory, sizeof directory) == NO_ERROR && to_host(directory, host) == NO_ERROR &&
        host != terminal_marks.announced_directory) {
        marked += "\x1b]7;" + directory_url(host) + "\x07";
        terminal_marks.announced_directory = host;
    }
    marked += prompt;
    marked += "\x1b]133;B\x07";
    return marked;
}

void mark_output_start() {
    std::fputs("\x1b]133;C\x07", stdout);
}

void mark_command_end(int status) {
    std::printf("\x1b]133;D;%d\x07", status & 0xff);
}

} // namespace vosku
