// The mode built-in: takes the screen size from "COcolumns[,lines]", then runs the system's MODE.
#include "builtins/mode.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "builtins/misc_words.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "session/screen_size.h"
#include "session/session_state.h"
#include "statement/arglist.h"
#include "statement/session.h"

namespace vosku {

namespace {

constexpr std::size_t statement_room = 1024;

int clamp_to_int(long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Puts NAME=value into the environment and writes it to standard output.
void announce(const char* name, int value) {
    char text[48];
    std::snprintf(text, sizeof text, "%s=%d", name, value);
    sys_putenv(text);
    std::printf("%s\n", text);
}

} // namespace

int cmd_mode(Session& session, std::FILE*, ArgList& args) {
    if (args.count >= 2) {
        const char* raw = args.word(1).text;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(raw);
        if (args.word(1).length >= 2 && (bytes[0] & 0xdf) == 'C' && (bytes[1] & 0xdf) == 'O') {
            char* stop = nullptr;
            int columns = clamp_to_int(std::strtol(raw + 2, &stop, 0));
            session.screen.set_columns(columns);
            announce("COLUMNS", columns);
            if (stop[0] == ',' && stop[1] >= '0' && stop[1] <= '9') {
                int lines = clamp_to_int(std::strtol(stop + 1, nullptr, 10));
                session.screen.set_lines(lines);
                announce("LINES", lines);
            }
        }
    }
    std::fflush(stdout);
    char statement[statement_room];
    copy_rest_of(args, 0, statement, sizeof statement, copy_quoted);
    const char* argv[] = {"CMD", "/C", statement, nullptr};
    // The system's MODE says what it refused; its status tells the line.
    const int status = sys_spawn(command_processor_path(), argv);
    if (status != -1) return status;
    report_command_processor_failure();
    return 1;
}

} // namespace vosku
