// Control characters of names and arguments shown as "?" on a terminal.
#include "base/visible_text.h"

#include "platform/console.h"

namespace vosku {

bool shows_on_terminal(std::FILE* stream) {
    return stream != nullptr && sys_isatty(stream);
}

void put_visible(std::FILE* stream, const char* text, std::size_t length) {
    // The shell is single-threaded: no lock taken for each byte of a long listing.
    for (std::size_t i = 0; i < length; ++i)
        fputc_unlocked(visible_byte(text[i]), stream);
}

std::string visible_text(std::string_view text) {
    std::string shown(text);
    for (char& c : shown)
        c = visible_byte(c);
    return shown;
}

std::string shown_on(std::FILE* stream, std::string_view text) {
    return shows_on_terminal(stream) ? visible_text(text) : std::string(text);
}

} // namespace vosku
