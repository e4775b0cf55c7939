// The console size and the services that find it.
#include "core/screen_size.h"

#include <cstdlib>

#include "platform/console.h"
#include "shellstate/variables.h"

namespace vosku {

int screen_columns = 80;
int screen_lines = 25;

namespace {

// A decimal value above 1, else `fallback`.
int size_value(const char* name, int fallback) {
    const char* text = get_variable(name);
    if (text == nullptr) return fallback;
    long value = std::strtol(text, nullptr, 10);
    return value > 1 && value < 100000 ? static_cast<int>(value) : fallback;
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
    // COLUMNS and LINES are read again only after some variable has changed; the sizes are set
    // on every call, as `mode` and the start-up may have set others.
    static bool known = false;
    static unsigned long generation = 0;
    static ScreenSize size{80, 25};
    if (!known || generation != variables_generation()) {
        size = screen_size_from_environment();
        generation = variables_generation();
        known = true;
    }
    screen_columns = size.columns;
    screen_lines = size.lines;
}

} // namespace vosku
