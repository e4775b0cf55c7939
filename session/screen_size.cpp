// The console size and the services that find it.
#include "session/screen_size.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/environment.h"
#include "session/local_variables.h"

namespace vosku {

int screen_columns = 80;
int screen_lines = 25;

namespace {

// A decimal value above 1, else `fallback`.
int size_from_text(const char* text, int fallback) {
    if (text == nullptr) return fallback;
    long value = std::strtol(text, nullptr, 10);
    return value > 1 && value < 100000 ? static_cast<int>(value) : fallback;
}

int size_value(const char* name, int fallback) {
    return size_from_text(get_variable(name), fallback);
}

} // namespace

ScreenSize screen_size_from_environment() {
    return ScreenSize{size_value("COLUMNS", 80), size_value("LINES", 25)};
}

ScreenSize screen_size_of(std::FILE* stream) {
    int columns = 0;
    int lines = 0;
    if (console_size(stream, &columns, &lines) && columns > 1 && lines > 1)
        return ScreenSize{columns, lines};
    return screen_size_from_environment();
}

void refresh_screen_size() {
    // Standard output is never reopened: once it is known not to be a terminal, only the
    // environment can give the size.
    static const bool stdout_is_terminal = sys_isatty(stdout);
    if (stdout_is_terminal) {
        ScreenSize size = screen_size_of(nullptr);
        screen_columns = size.columns;
        screen_lines = size.lines;
        return;
    }
    // The environment's COLUMNS and LINES are looked up only after one of them may have changed,
    // the local ones only after a local COLUMNS or LINES has changed;
    // the sizes are set on every call, as `mode` and the start-up may have set others.
    static bool known = false;
    static unsigned long any_change_seen = 0;
    static unsigned long environment_seen = 0;
    static unsigned long locals_seen = 0;
    static const char* environment_columns = nullptr;
    static const char* environment_lines = nullptr;
    static ScreenSize size{80, 25};
    bool environment_new = !known;
    if (!known || any_change_seen != environment_generation()) {
        any_change_seen = environment_generation();
        const unsigned long now = variable_generation("COLUMNS") + variable_generation("LINES");
        environment_new = environment_new || environment_seen != now;
        environment_seen = now;
    }
    if (environment_new) {
        environment_columns = sys_getenv("COLUMNS");
        environment_lines = sys_getenv("LINES");
    }
    // A local COLUMNS or LINES is looked at only after some local variable changed.
    static unsigned long any_local_seen = 0;
    bool locals_new = false;
    if (!known || any_local_seen != watched_local_variables_generation()) {
        any_local_seen = watched_local_variables_generation();
        const unsigned long now =
            local_variable_generation("COLUMNS") + local_variable_generation("LINES");
        locals_new = now != locals_seen;
        locals_seen = now;
    }
    if (environment_new || locals_new) {
        const char* columns = get_local_variable("COLUMNS");
        const char* lines = get_local_variable("LINES");
        size.columns = size_from_text(columns != nullptr ? columns : environment_columns, 80);
        size.lines = size_from_text(lines != nullptr ? lines : environment_lines, 25);
        known = true;
    }
    screen_columns = size.columns;
    screen_lines = size.lines;
}

} // namespace vosku
