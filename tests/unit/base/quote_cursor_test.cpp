// The walk of the passes over quotes, carets and double-byte characters, on tricky lines.
#include "base/quote_cursor.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace vosku {
namespace {

// Runs with the lead bytes of code page 932 (0x81-0x9F, 0xE0-0xFC) and puts the table back.
class QuoteWalk : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = dbcs_lead_table;
        for (int b = 0; b < 256; ++b) {
            const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
            dbcs_lead_table.entries[b + 128] = lead ? 1 : 0;
            if (b >= 128) dbcs_lead_table.entries[b - 128] = lead ? 1 : 0;
        }
    }
    void TearDown() override { dbcs_lead_table = saved_; }

private:
    CharTable saved_;
};

// Each character of the walk and what the cursor says of it, "|" between characters: "q" a
// quote that opens or closes, "c" a caret that escapes, "e" an escaped character, "d" and "s"
// inside double and single quotes, "-" anything else.
std::string trace(QuoteCursor walk) {
    std::string out;
    for (; !walk.at_end(); walk.step()) {
        if (!out.empty()) out += '|';
        out.append(walk.position(), static_cast<std::size_t>(walk.width()));
        out += walk.at_quote()           ? 'q'
               : walk.at_caret()         ? 'c'
               : walk.escaped()          ? 'e'
               : walk.in_double_quotes() ? 'd'
               : walk.in_single_quotes() ? 's'
                                         : '-';
    }
    return out;
}

constexpr QuoteRules plain{};
constexpr QuoteRules carets{.carets = true};
constexpr QuoteRules singles{.single_quotes = true};
constexpr QuoteRules bytes{.double_bytes = false};

TEST_F(QuoteWalk, TrickyLines) {
    struct Case {
        const char* line;
        QuoteRules rules;
        const char* walk;
    } cases[] = {
        // Nested quotes: each kind quotes the other; without the rule "'" is a byte.
        {"'a\"b'\"c'd\"", singles, "'q|as|\"s|bs|'q|\"q|cd|'d|dd|\"q"},
        {"'a\"b'\"c'd\"", plain, "'-|a-|\"q|bd|'d|\"q|c-|'-|d-|\"q"},
        // A caret escapes outside quotes only, a caret included; inside quotes it is a byte.
        {"^\"a\"^^", carets, "^c|\"e|a-|\"q|^d|^d"},
        {"^^^\"x", carets, "^c|^e|^c|\"e|x-"},
        {"a^", carets, "a-|^c"},      // caret at the end
        {"a\x81", plain, "a-|\x81-"}, // lone lead byte at the end
        // Pairs of 932 whose second byte is '"' or '^' are one character.
        {"\x81\"b\"", plain, "\x81\"-|b-|\"q"},
        {"\x81\"b\"", bytes, "\x81-|\"q|bd|\"q"},
        {"\x81^x", carets, "\x81^-|x-"},
        {"^\x81\x40z", carets, "^c|\x81@e|z-"},
        {"\"\x81\"\"x", plain, "\"q|\x81\"d|\"q|x-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trace(QuoteCursor(c.line, c.rules)), c.walk) << c.line;
}

TEST_F(QuoteWalk, CountedTextEndsInsideAPair) {
    const char line[] = "ab\x81\x40z";
    EXPECT_EQ(trace(QuoteCursor(line, line + 3, plain)), "a-|b-|\x81-");
    EXPECT_EQ(trace(QuoteCursor(line, line + 4, plain)), "a-|b-|\x81\x40-");
    EXPECT_EQ(trace(QuoteCursor(line, line, plain)), "");
}

TEST_F(QuoteWalk, SkipKeepsTheQuotesAndEndsAnEscape) {
    const char line[] = "\"a^b c";
    QuoteCursor walk(line, carets);
    walk.step();
    walk.skip_to(line + 4);
    EXPECT_TRUE(walk.in_double_quotes());
    const char escape[] = "^xy";
    QuoteCursor after_caret(escape, carets);
    after_caret.step();
    ASSERT_TRUE(after_caret.escaped());
    after_caret.skip_to(escape + 2);
    EXPECT_FALSE(after_caret.escaped());
}

} // namespace
} // namespace vosku
