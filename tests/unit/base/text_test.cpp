// The byte-wise comparisons without ASCII letter case (the double-byte-aware compare_nocase is
// tested with the character tables).
#include "base/text.h"

#include <gtest/gtest.h>

namespace vosku {
namespace {

TEST(AsciiNocase, FoldsAsciiLettersOnlyAndEveryByteAlike) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"ECHO off", "echo OFF", true},
        {"echo", "echo ", false},
        {"\xC4", "\xE4", false},        // bytes from 0x80 never fold
        {"\x83\x41", "\x83\x61", true}, // a second byte folds like a letter here
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(equal_ascii_nocase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_FALSE(equal_ascii_nocase(std::string_view("a\0b", 3), "A")); // a counted text
    EXPECT_TRUE(starts_with_ascii_nocase("Lines=40", "LINES="));
    EXPECT_FALSE(starts_with_ascii_nocase("LINE", "LINES"));
    EXPECT_TRUE(ends_with_ascii_nocase("TOOL.Exe", ".exe"));
    EXPECT_FALSE(ends_with_ascii_nocase("exe", ".exe"));
}

TEST(AsciiNocase, OrderTakesFoldedBytesUnsigned) {
    EXPECT_EQ(compare_ascii_nocase("ReadMe", "README"), 0);
    EXPECT_LT(compare_ascii_nocase("abc", "ABD"), 0);
    EXPECT_LT(compare_ascii_nocase("ab", "ABC"), 0);
    EXPECT_LT(compare_ascii_nocase("Z", "\xE4"), 0);
    EXPECT_LT(compare_ascii_nocase("_", "A"), 0); // folded first: "_" (0x5F) before "a" (0x61)
}

} // namespace
} // namespace vosku
