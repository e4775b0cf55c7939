// TextSpan: a counted, unterminated text, such as a word inside a command line.
#pragma once

namespace vosku {

struct TextSpan {
    constexpr TextSpan() noexcept = default;
    constexpr TextSpan(const char* first, int count) noexcept : length(count), text(first) {}

    int length = 0;             // bytes
    const char* text = nullptr; // first byte; no terminator is implied
};

} // namespace vosku
