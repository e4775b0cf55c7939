// Wildcards: the POSIX name check against the C library's fnmatch, name order against the
// classic exchange sort, path modifiers, and expansion over a real directory.
#include "session/wildcards.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "session/dirscan.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

// Every test has a directory of its own; the expansion test fills it.
class Wildcards : public test_support::TempTree {};

HeapString text(const char* s) {
    return HeapString(strdup(s));
}

TEST_F(Wildcards, NameCheckAgreesWithFnmatchCasefold) {
    const char* patterns[] = {
        "*",
        "?",
        "*.*",
        "*.c",
        "a*b",
        "*a*b*c*",
        "[abc]*",
        "[!abc]*",
        "[^a]x",
        "[a-c]?",
        "[A-C]*",
        "[]]*",
        "[]a]",
        "[!]]",
        "[a-]",
        "[-a]",
        "\\*",
        "a\\?b",
        "[\\]]",
        "[",
        "a[b",
        "a[",
        "**",
        "?*?",
        "*x",
        "x*",
        "[[:digit:]]*",
        "[[:upper:]]*",
        "[[:alpha:][:digit:]]",
        "README",
        "readme",
        ".*",
        "*~",
        "[z-a]",
        "a\\",
        "[a-z",
        "*[0-9]",
        "?.?",
    };
    const char* names[] = {
        "",   "a",      "A",      "b",      "ab",     "aXb",      "abc", "aXbYc", "x",     "X",
        "xx", "file.c", "FILE.C", "README", "readme", ".profile", "..",  ".",     "]",     "]x",
        "*",  "a?b",    "axb",    "[",      "a[b",    "a[",       "-",   "1",     "9.txt", "a-",
        "bx", "Ax",     "ab~",    "a\\",    "abc1",   "1.2",      "Q",   "q",
    };
    for (const char* pattern : patterns) {
        for (const char* name : names) {
            bool expected = fnmatch(pattern, name, FNM_CASEFOLD) == 0;
            EXPECT_EQ(posix_name_match(pattern, name), expected)
                << "pattern \"" << pattern << "\" name \"" << name << "\"";
        }
    }
}

TEST_F(Wildcards, DoubleByteCharacterIsOneCharacter) {
    test_support::EnvGuard env;
    env.prepare_code_pages("932,850");
    // 0x95 0x5C is one character whose second byte has the value of "\\"; 0x82 0x61 one whose
    // second byte is "a".
    EXPECT_TRUE(posix_name_match("?", "\x95\x5c"));
    EXPECT_TRUE(posix_name_match("?x", "\x95\x5cx"));
    EXPECT_FALSE(posix_name_match("??", "\x95\x5c"));
    EXPECT_TRUE(posix_name_match("*a", "\x82\x61x\x82\x61"
                                       "a"));
    EXPECT_FALSE(posix_name_match("*a", "x\x82\x61"));      // the trail byte is not an "a"
    EXPECT_FALSE(posix_name_match("\x82\x41", "\x82\x61")); // compared exactly, not folded
}

// The order as the exchange sort gives it, for comparison with sort_names.
std::vector<std::string> exchange_sorted(std::vector<std::string> names) {
    auto before = [](const std::string& a, const std::string& b) {
        bool digits = std::isdigit(static_cast<unsigned char>(a[0])) &&
                      std::isdigit(static_cast<unsigned char>(b[0]));
        return digits ? compare_natural(a.c_str(), b.c_str()) < 0
                      : std::strcmp(a.c_str(), b.c_str()) < 0;
    };
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (!before(names[i], names[j])) std::swap(names[i], names[j]);
    return names;
}

TEST_F(Wildcards, SortNamesGivesTheExchangeSortOrder) {
    std::vector<std::string> pool = {"10", "9", "a", "7.txt", "10.txt", "a.txt", "007", "7", "07",
                                     "1x", "1", "x10", "x9", "B", "_", ".", "0", "00", "2a3",
                                     "2a10", "\xe0", "~", "9z", "10a",
                                     // Longer than the 16 bytes a sort key holds.
                                     "abcdefghijklmnop", "abcdefghijklmnopq", "abcdefghijklmnopQ",
                                     "1234567890123456", "12345678901234567", "1234567890123456x"};
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> names;
        for (int k = 0; k < 12; ++k) {
            std::string name = pool[random() % pool.size()];
            if (random() % 3 == 0) name += std::to_string(random() % 30);
            names.push_back(name);
        }
        std::vector<HeapString> heap;
        for (const std::string& name : names)
            heap.push_back(text(name.c_str()));
        sort_names(heap);
        std::vector<std::string> sorted;
        for (const HeapString& name : heap)
            sorted.emplace_back(name.get());
        EXPECT_EQ(sorted, exchange_sorted(names));
    }
    std::vector<HeapString> small;
    for (const char* name : {"a.txt", "10.txt", "7.txt"})
        small.push_back(text(name));
    sort_names(small);
    EXPECT_STREQ(small[0].get(), "7.txt");
    EXPECT_STREQ(small[1].get(), "10.txt");
    EXPECT_STREQ(small[2].get(), "a.txt");
}

TEST_F(Wildcards, PathModifiers) {
    struct Case {
        const char* text;
        int letter;
        const char* expected;
    } cases[] = {
        {"C:\\src\\main.c", 'h', "C:\\src\\"},
        {"C:\\src\\main.c", 't', "main.c"},
        {"C:\\src\\main.c", 'r', "C:\\src\\main"},
        {"C:\\src\\main.c", 'e', ".c"},
        {"C:\\src\\main.c", 'E', ".c"},
        {"main", 'h', ""},
        {"main", 't', "main"},
        {"main", 'r', "main"},
        {"main", 'e', ""},
        {"a.b/c", 'e', ""},
        {"a.b/c", 'r', "a.b/c"},
        {"dir/.profile", 'e', ""},
        {"dir/.profile", 'r', "dir/.profile"},
        {"x.tar.gz", 'e', ".gz"},
        {"x.tar.gz", 'r', "x.tar"},
        {"C:file", 'h', "C:"},
        {"C:file", 'T', "file"},
        {"a/b/", 't', ""},
    };
    for (const Case& c : cases) {
        std::string_view result;
        ASSERT_TRUE(apply_modifier(c.text, c.letter, result)) << c.text << ':' << char(c.letter);
        EXPECT_EQ(result, c.expected) << c.text << ':' << char(c.letter);
    }
    std::string_view unused;
    EXPECT_FALSE(apply_modifier("a.c", 'x', unused));
    EXPECT_FALSE(apply_modifier("a.c", 0, unused));
}

TEST_F(Wildcards, ExpansionOverADirectory) {
    for (const char* name : {"10", "9", "a", "README", ".profile", "x.c", "Y.C", "z.h",
                             "long name 16 bytB", "long name 16 byte", "long name 16 byt"})
        make_file(name, "x");
    make_dir("sub");
    std::string prefix = "C:" + root + "/";
    auto expand = [&](const char* pattern) {
        std::vector<HeapString> names = expand_wildcards((prefix + pattern).c_str());
        std::vector<std::string> out;
        for (const HeapString& name : names)
            out.emplace_back(name.get() + prefix.size());
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(expand("*"), (Names{"10", "9", "README", "Y.C", "a", "long name 16 byt",
                                  "long name 16 bytB", "long name 16 byte", "sub", "x.c", "z.h"}));
    EXPECT_EQ(expand("*.*"), (Names{"Y.C", "x.c", "z.h"})); // README has no dot
    EXPECT_EQ(expand("*.c"), (Names{"Y.C", "x.c"}));        // letter case ignored
    EXPECT_EQ(expand(".*"), (Names{".profile"}));           // "." and ".." never
    EXPECT_EQ(expand(".?"), (Names{}));
    EXPECT_EQ(expand("[xy].?"), (Names{"Y.C", "x.c"}));
    EXPECT_TRUE(expand("*.nothing").empty());
    EXPECT_TRUE(expand_wildcards((prefix + "sub/").c_str()).empty()); // ends in a separator
    EXPECT_TRUE(expand_wildcards((prefix + "a").c_str()).empty());    // no wildcard
    EXPECT_TRUE(expand_wildcards("C:/no/such/dir/*").empty());

    EXPECT_EQ(expand("[!a-z]*"), (Names{"10", "9"}));

    // Names without a directory part (the tree is the current directory) come in name order
    // after sort_names, or when asked for: digits naturally.
    auto texts = [](const std::vector<HeapString>& names) {
        Names out;
        for (const HeapString& name : names)
            out.emplace_back(name.get());
        return out;
    };
    std::vector<HeapString> names = expand_wildcards("*");
    sort_names(names);
    const Names name_order = {"9",
                              "10",
                              "README",
                              "Y.C",
                              "a",
                              "long name 16 byt",
                              "long name 16 bytB",
                              "long name 16 byte",
                              "sub",
                              "x.c",
                              "z.h"};
    EXPECT_EQ(texts(names), name_order);
    EXPECT_EQ(texts(expand_wildcards("*", NameOrder::names)), name_order);
}

} // namespace
} // namespace vosku
