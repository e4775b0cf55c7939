// echo's text: written in runs, it must be what the rules give byte by byte.
#include "builtins/echo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/char_tables.h"
#include "base/text.h"

namespace vosku {
namespace {

// echo's rules one byte at a time: caret escapes, quotes (a pair gives one), the walk ending at a
// redirection outside quotes, blanks outside quotes written only when something follows them.
std::string reference_echo(const char* p, const char* end, bool& line_end) {
    std::string out;
    // Blanks wait here until put() writes them ahead of the next character. Whatever is still
    // waiting when the walk ends is dropped, so "a  >x" gives "a".
    std::string blanks;
    auto put = [&](char c) {
        out += blanks;
        blanks.clear();
        out += c;
    };
    bool quoted = false;
    line_end = true;
    while (p < end && *p != '\0') {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Tested before everything else, so that a second byte is never taken for a caret, quote
        // or redirection. A lead byte with its second byte cut off falls through and is treated as
        // a single byte.
        if (is_lead_byte(c) && p + 1 < end) {
            put(p[0]);
            put(p[1]);
            p += 2;
            continue;
        }
        if (c == '^') {
            ++p;
            if (p >= end || *p == '\0') break;
            const char e = *p;
            // The two lists run in parallel: "n" is at index 3 of the letters, and index 3 of the
            // bytes is 10, a line feed.
            const std::string letters = "aefnqrtv";
            const char bytes[] = {7, 27, 12, 10, '"', 13, 9, 11};
            // The caret itself is written here, while the quote only switches the quoted state.
            if (e == '"') {
                put('^');
                quoted = !quoted;
                ++p;
            } else if (e == 'c') {
                // Ends the text at once, and waiting blanks are lost too: "a ^c" gives "a" with no
                // line end.
                line_end = false;
                return out;
            } else if (e >= '0' && e <= '9') {
                // Up to four digits are read with weight 8, and 8 and 9 are accepted as well: ^101
                // gives 65, ^9 gives 9. Only the low byte is kept, so ^777 (511) gives 255.
                int value = 0;
                for (int digits = 0; digits < 4 && p < end && *p >= '0' && *p <= '9'; ++digits)
                    value = value * 8 + (*p++ - '0');
                put(static_cast<char>(value & 0xFF));
            } else if (letters.find(e) != std::string::npos) {
                put(bytes[letters.find(e)]);
                ++p;
            } else if (is_lead_byte(static_cast<unsigned char>(e)) && p + 1 < end) {
                put(p[0]);
                put(p[1]);
                p += 2;
            } else {
                put(e);
                ++p;
            }
            continue;
        }
        // The digit counts only when ">" follows directly, but it need not start a word: "a1>x"
        // gives "a", while "a1 >x" gives "a1".
        if (!quoted &&
            (c == '>' || c == '<' || ((c == '1' || c == '2') && p + 1 < end && p[1] == '>')))
            break;
        if (c == '"') {
            if (p + 1 < end && p[1] == '"') {
                put('"');
                p += 2;
            } else {
                quoted = !quoted;
                ++p;
            }
            continue;
        }
        // Quoted blanks go through put() like any other character, so they are kept even at the
        // end.
        if (!quoted && is_blank(c))
            blanks += static_cast<char>(c);
        else
            put(static_cast<char>(c));
        ++p;
    }
    return out;
}

// The text goes on past the cut, so an echo_text that reads beyond its end pointer shows up as a
// difference.
std::string echoed(const std::string& text, std::size_t cut, bool& line_end) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    line_end = echo_text(out, text.c_str(), text.c_str() + cut);
    // open_memstream sets the buffer and size reliably only after a flush or close, so the stream
    // is closed before they are read. The buffer is then the caller's to free.
    std::fclose(out);
    std::string written(buffer, size);
    std::free(buffer);
    return written;
}

// Random texts of the bytes echo's rules look at, cut anywhere (the statement's end may fall
// inside a double-byte character or an escape), with and without lead bytes.
TEST(EchoText, AgreesWithTheRulesByteByByte) {
    const char alphabet[] = {'a', 'z', '7', ' ', '\t', '"',    '^',    '>',    '<',    '1',
                             '2', 'c', 'n', 'q', '0',  '\x81', '\x40', '\xe0', '\x5c', '&'};
    // The table is shared by the whole program, so it is put back at the end for the tests that
    // run later.
    const CharTable saved = dbcs_lead_table;
    // A fixed seed makes every run use the same texts, so a failure can be repeated. The upper
    // bits are returned because the low bits of such a generator repeat after short periods.
    std::uint32_t seed = 4711;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (bool dbcs : {false, true}) {
        for (int b = 0; b < 256; ++b) {
            const bool lead = dbcs && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
            // Bytes from 0x80 have two slots, one for the unsigned value and one for the value as
            // a signed char: 0x81 is entry 257 and also entry 1 (-127 + 128). Both must agree,
            // whichever way the table is indexed.
            dbcs_lead_table.entries[b + 128] = lead ? 1 : 0;
            if (b >= 128) dbcs_lead_table.entries[b - 128] = lead ? 1 : 0;
        }
        for (int n = 0; n < 5000; ++n) {
            std::string text;
            const int length = static_cast<int>(next() % 20);
            for (int i = 0; i < length; ++i)
                text += alphabet[next() % sizeof alphabet];
            const std::size_t cut = text.empty() ? 0 : next() % (text.size() + 1);
            bool line_end = false;
            bool expected_line_end = false;
            const std::string got = echoed(text, cut, line_end);
            const std::string expected =
                reference_echo(text.c_str(), text.c_str() + cut, expected_line_end);
            EXPECT_EQ(got, expected) << "[" << text << "] cut " << cut << " dbcs " << dbcs;
            EXPECT_EQ(line_end, expected_line_end) << "[" << text << "] cut " << cut;
        }
    }
    dbcs_lead_table = saved;
}

} // namespace
} // namespace vosku
