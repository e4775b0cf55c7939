// Character tables: case maps, lead bytes of a double-byte and a single-byte code page, stepping.
#include "base/char_tables.h"
#include "base/text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "tests/support/env_guard.h"

namespace vosku {
namespace {

// Runs a test under the code pages it chooses; the pages found come back afterwards.
class CharTables : public ::testing::Test {
protected:
    void SetUp() override { env.prepare_code_pages("850,932,437"); }
    void use(ULONG page) {
        ASSERT_EQ(DosSetProcessCp(page), 0u);
        ASSERT_EQ(build_char_tables(), 0u);
    }
    test_support::EnvGuard env;
};

// The path components of `path` split at "\" recognised only at character positions.
std::vector<std::string> components(const char* path) {
    std::vector<std::string> parts(1);
    for (const char* p = path; *p != '\0';) {
        const char* after = next_char(p);
        if (after == p + 1 && *p == '\\')
            parts.emplace_back();
        else
            parts.back().append(p, after);
        p = after;
    }
    return parts;
}

TEST_F(CharTables, CaseMapsFoldAsciiLettersOnlyForSignedAndUnsignedIndexes) {
    use(850);
    for (int v = -128; v <= 255; ++v) {
        int u = v & 0xFF;
        int upper = u >= 'a' && u <= 'z' ? u - 32 : u;
        int lower = u >= 'A' && u <= 'Z' ? u + 32 : u;
        EXPECT_EQ(upper_map[v], upper) << v;
        EXPECT_EQ(lower_map[v], lower) << v;
    }
    char c = static_cast<char>(0xE4);
    EXPECT_EQ(upper_map[c], 0xE4);
}

TEST_F(CharTables, DoubleBytePageMarksItsLeadRangesUnderBothIndexes) {
    use(932);
    for (int u = 0; u <= 255; ++u) {
        bool lead = (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
        EXPECT_EQ(is_lead_byte(u), lead) << u;
        EXPECT_EQ(is_lead_byte(static_cast<signed char>(u)), lead) << u;
    }
}

TEST_F(CharTables, TrailByteWithBackslashValueIsNoSeparator) {
    use(932);
    EXPECT_EQ(components("\x95\x5c\\x"), (std::vector<std::string>{"\x95\x5c", "x"}));
    use(850);
    EXPECT_EQ(components("\x95\x5c\\x"), (std::vector<std::string>{"\x95", "", "x"}));
}

TEST_F(CharTables, LoneLeadByteBeforeTheEndIsOneCharacter) {
    use(932);
    const char text[] = "a\x81";
    EXPECT_EQ(next_char(text), text + 1);
    EXPECT_EQ(next_char(text + 1), text + 2);
    const char pair[] = "\x81\x40z";
    EXPECT_EQ(next_char(pair), pair + 2);
}

TEST_F(CharTables, SingleBytePageHasNoLeadBytes) {
    use(850);
    for (int v = -128; v <= 255; ++v)
        EXPECT_FALSE(is_lead_byte(v)) << v;
}

TEST_F(CharTables, NocaseComparisonKeepsDoubleByteCharactersExact) {
    use(932);
    EXPECT_EQ(compare_nocase("ReadMe.TXT", "readme.txt"), 0);
    EXPECT_LT(compare_nocase("abc", "ABD"), 0);
    EXPECT_NE(compare_nocase("\x83\x41", "\x83\x61"), 0); // trail bytes "A" and "a"
    EXPECT_EQ(compare_nocase("\x83\x41Z", "\x83\x41z"), 0);
    EXPECT_EQ(compare_nocase("abX", "ABy", 2), 0);
    use(850);
    EXPECT_EQ(compare_nocase("\x83\x41", "\x83\x61"), 0);
}

} // namespace
} // namespace vosku
