// Names and arguments shown on a terminal: a control character in them is shown as "?", so that
// a file name, a directory or a variable cannot send the terminal sequences of its own (set the
// window title, clear the screen). The one rule for ls, the completion listing and menu, the
// prompt, the directory stack and every message that quotes an argument.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace vosku {

// The byte as shown: "?" for a control character (below 32, and 127), else the byte itself.
// A double-byte character's trail byte is never a control character, so text is read bytewise.
constexpr char visible_byte(char c) noexcept {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7f ? '?' : c;
}

// True when text written to `stream` reaches a terminal, where control characters act.
bool shows_on_terminal(std::FILE* stream);

// Writes `length` bytes of `text`, each control character as "?".
void put_visible(std::FILE* stream, const char* text, std::size_t length);

// The text with each control character as "?".
std::string visible_text(std::string_view text);

// The text as it is to be written to `stream`: visible_text when that is a terminal, else
// unchanged.
std::string shown_on(std::FILE* stream, std::string_view text);

} // namespace vosku
