// fetch_line: line ends, the size - 2 limit, end of input, "^" joining and DBCS trail bytes;
// read_line: long lines skipped to their end, the unfinished last line, the line count.
#include "base/fetch_line.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/env_guard.h"

namespace vosku {
namespace {

// Every fetch_line result over `input` with buffers of `size` bytes, "!" marking a no-line
// answer (with what the buffer then held), until end of input or a no-line.
std::string read_all(const std::string& input, int size) {
    std::FILE* stream = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (stream == nullptr) return "fmemopen failed";
    std::vector<char> buffer(static_cast<std::size_t>(size) + 8, '#');
    std::string out;
    for (;;) {
        bool line = fetch_line(buffer.data(), size, stream);
        out += std::string(buffer.data()) + (line ? "|" : "!");
        if (!line) break;
    }
    std::fclose(stream);
    return out;
}

TEST(FetchLine, LinesEndsAndEndOfInput) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", "!"},
        {"one\ntwo\n", "one|two|!"},
        {"\n\n", "||!"},
        {"last line without end", "last line without end!"},
        {"a\r\nb\r\n", "a|b|!"},    // text mode: "\r\n" is a line end
        {"a\rb\r\r\n", "a\rb\r|!"}, // a lone "\r" is kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_all(c.input, 256), c.expected) << c.input;
}

TEST(FetchLine, CaretContinuation) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"echo a^\nb\n", "echo ab|!"}, // joined
        {"a^b\n", "a^b|!"},            // kept before another byte
        {"a^^\nb\n", "a^b|!"},         // the second "^" joins
        {"a^\n^b\n", "a^b|!"},         // the byte after a join is taken as it is
        {"a^\n\nb\n", "a\nb|!"},       // even a line end
        {"a^\n^\nb\n", "a^|b|!"},      // a "^" after a join cannot join again
        {"end^", "end^!"},             // "^" at end of input
        {"end^\n", "end!"},            // joined into end of input
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_all(c.input, 256), c.expected) << c.input;
}

TEST(FetchLine, AtMostSizeMinusTwoBytes) {
    std::string fits(254, 'x'), too_long(255, 'y');
    EXPECT_EQ(read_all(fits + "\nok\n", 256), fits + "|ok|!");
    std::string result = read_all(too_long + "\nnext\n", 256);
    EXPECT_EQ(result, std::string(254, 'y') + "!");
    EXPECT_EQ(read_all("abc\n", 5), "abc|!");
    EXPECT_EQ(read_all("abcd\n", 5), "abc!");
    // A join that would pass the limit also gives no line.
    EXPECT_EQ(read_all("ab^\ncd\n", 5), "abc!");
}

TEST(FetchLine, TrailByteIsNotTakenForACaret) {
    test_support::EnvGuard env;
    env.prepare_code_pages("932,850");
    // 0x81 0x5E: a double-byte character whose trail byte has the value of "^".
    EXPECT_EQ(read_all("a\x81^\nb\n", 256), "a\x81^|b|!");
    EXPECT_EQ(read_all("a\x81^^\nb\n", 256), "a\x81^b|!");
    // A character that would straddle the limit ends the reading.
    EXPECT_EQ(read_all("ab\x81\x40\n", 5), "ab\x81!");
}

// Every read_line result over `input` with buffers of `size` bytes until the end: "|" after a
// line, "!" after a long one (with the start it kept), and the line ends counted after each.
std::string read_lines(const std::string& input, int size) {
    std::FILE* stream = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (stream == nullptr) return "fmemopen failed";
    std::vector<char> buffer(static_cast<std::size_t>(size) + 8, '#');
    std::string out;
    int line_ends = 0;
    for (;;) {
        LineRead read = read_line(buffer.data(), size, stream, &line_ends);
        if (read == LineRead::end) break;
        out += std::string(buffer.data()) + (read == LineRead::line ? "|" : "!") +
               std::to_string(line_ends) + " ";
    }
    std::fclose(stream);
    return out;
}

TEST(ReadLine, LongLinesAreSkippedWholeAndTheLastLineCounts) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"ab\nend", "ab|1 end|1 "},
        {"abcd\nok\n", "abc!1 ok|2 "}, // the rest of the long line is not a line
        {"abcdefgh\nok", "abc!1 ok|1 "},
        {"ab^\ncdef\nok\n", "abc!2 ok|3 "}, // a long joined line is skipped whole
        {"abcd^\nef\nok\n", "abc!2 ok|3 "}, // also when the join comes after the cut
        {"a^\n", "a|1 "},                   // joined into the end of input
        {"en^", "en^|0 "},
        {"\n\nx\n", "|1 |2 x|3 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_lines(c.input, 5), c.expected) << c.input;
}

TEST(ReadLine, TrailBytesOfALongLineAreNotTakenForLineEnds) {
    test_support::EnvGuard env;
    env.prepare_code_pages("932,850");
    // 0x81 0x5E: a trail byte with the value of "^"; the caret rule must not see it.
    EXPECT_EQ(read_lines("ab\x81^\x81^\nok\n", 5), "ab\x81!1 ok|2 ");
}

// Every result of `reader` over `input` (buffers of `size` bytes, a stream buffer of `block`
// bytes), with the line ends counted, the bytes stored and the stream's next byte after each.
template <typename Reader>
std::string every_read(Reader reader, const std::string& input, int size, std::size_t block) {
    std::FILE* stream = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (stream == nullptr) return "fmemopen failed";
    std::setvbuf(stream, nullptr, _IOFBF, block);
    std::vector<char> buffer(static_cast<std::size_t>(size) + 8, '#');
    std::string out;
    int line_ends = 0;
    for (;;) {
        const LineRead read = reader(buffer.data(), size, stream, &line_ends);
        out += std::to_string(static_cast<int>(read)) + ":" + std::to_string(line_ends) + ":";
        if (read == LineRead::end) break;
        out += buffer.data();
        // The stream goes on where the line ended, for whoever reads it next.
        const int next = std::fgetc(stream);
        out += "@" + std::to_string(next) + " ";
        if (next != EOF) std::ungetc(next, stream);
    }
    std::fclose(stream);
    return out;
}

TEST(ReadLine, TheBlockReaderAgreesWithTheByteReader) {
    test_support::EnvGuard env;
    env.prepare_code_pages("932,850"); // lead bytes 0x81 and more
    std::mt19937 random(29);
    const char pieces[] = {'a', 'b', ' ', '\n', '\n', '^', '\r', '\x81', '\x40', '\0', 'x'};
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            input += random() % 3 == 0 ? pieces[random() % sizeof pieces] : 'm';
        const int size = 1 + static_cast<int>(random() % 12);
        const std::size_t block = 1 + random() % 16;
        EXPECT_EQ(every_read(read_line, input, size, block),
                  every_read(read_line_by_bytes, input, size, block))
            << "input of " << input.size() << " bytes, size " << size << ", block " << block;
    }
}

} // namespace
} // namespace vosku
