// Character classes and ASCII letter case: the blank classes of the shell's text, and the
// comparisons that ignore the case of ASCII letters, byte by byte or with double-byte characters
// kept whole.
#pragma once

#include <string_view>

namespace vosku {

// Blank and tab: what separates the words of a command line.
constexpr bool is_blank(int c) noexcept {
    return c == ' ' || c == '\t';
}

// Blank, tab, line feed and carriage return: the white space of a program's output.
constexpr bool is_blank_or_line_end(int c) noexcept {
    return is_blank(c) || c == '\n' || c == '\r';
}

// Blank, tab, line feed, vertical tab, form feed and carriage return: the C library's isspace in
// the "C" locale, for the editor's words and set's values.
constexpr bool is_space(int c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The text without the blanks and tabs at its ends.
constexpr std::string_view trim_blanks(std::string_view text) noexcept {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// 'A'..'Z' and 'a'..'z'.
constexpr bool is_ascii_letter(int c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// 'A'..'Z' to 'a'..'z' and back; every other byte is itself (0x80 and up never fold).
constexpr char ascii_lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr unsigned char ascii_lower(unsigned char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}
constexpr char ascii_upper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Byte by byte with ASCII letters folded: each byte is a character of its own, so the second
// byte of a double-byte character folds like a letter. For names that may hold double-byte
// characters use compare_nocase below.
constexpr bool equal_ascii_nocase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}
constexpr bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) noexcept {
    return text.size() >= prefix.size() &&
           equal_ascii_nocase(text.substr(0, prefix.size()), prefix);
}
constexpr bool ends_with_ascii_nocase(std::string_view text, std::string_view suffix) noexcept {
    return text.size() >= suffix.size() &&
           equal_ascii_nocase(text.substr(text.size() - suffix.size()), suffix);
}
// The order of the folded bytes, taken unsigned: <0, 0, >0 as strcmp.
int compare_ascii_nocase(const char* a, const char* b) noexcept;

// Compares two texts with ASCII letters folded; a double-byte character of the current code page
// compares exactly, both bytes. <0, 0, >0 as strcmp.
int compare_nocase(const char* a, const char* b) noexcept;
// Compares at most n bytes in the same way.
int compare_nocase(const char* a, const char* b, int n) noexcept;
// True when the text after the last "." of name is one of the null-terminated list of
// extensions, compared as compare_nocase does ("EXE" matches "exe").
bool has_extension(const char* name, const char* const* extensions) noexcept;

} // namespace vosku
