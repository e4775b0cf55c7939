// The console size and the services that find it.
#include "session/screen_size.h"

#include <cstdlib>

#include "platform/console.h"
#include "session/local_variables.h"

namespace vosku {

namespace {

// A decimal value above 1, else `fallback`.
int size_from_text(const char* text, int fallback) {
    if (text == nullptr) return fallback;
    long value = std::strtol(text, nullptr, 10);
    return value > 1 && value < 100000 ? static_cast<int>(value) : fallback;
}

} // namespace

ScreenSize screen_size_of(const LocalVariables& variables, std::FILE* stream) {
    int columns = 0;
    int lines = 0;
    if (console_size(stream, &columns, &lines) && columns > 1 && lines > 1)
        return ScreenSize{columns, lines};
    return ScreenSize{size_from_text(variables.get("COLUMNS"), 80),
                      size_from_text(variables.get("LINES"), 25)};
}

void ScreenState::refresh(LocalVariables& variables) {
    if (stdout_is_terminal_ < 0) stdout_is_terminal_ = sys_isatty(stdout) ? 1 : 0;
    int columns = 0;
    int lines = 0;
    if (stdout_is_terminal_ == 1 && console_size(nullptr, &columns, &lines) && columns > 1 &&
        lines > 1) {
        set(columns, lines);
        return;
    }
    // Not a terminal: only COLUMNS and LINES can give the size, read again only after one of
    // them may have changed; the size is set on every call, as `mode` and the start-up may have
    // set another.
    const unsigned long generation = variables.kept_generation();
    if (!from_variables_.known || from_variables_.generation != generation) {
        from_variables_.columns = size_from_text(variables.kept(LocalVariables::kept_columns), 80);
        from_variables_.lines = size_from_text(variables.kept(LocalVariables::kept_lines), 25);
        from_variables_.generation = generation;
        from_variables_.known = true;
    }
    set(from_variables_.columns, from_variables_.lines);
}

} // namespace vosku
