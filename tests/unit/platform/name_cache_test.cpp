// The letter-case lookup with its cache of folded names: a settled directory is read once, and
// any change to it is seen by the next lookup.
#include "platform/name_cache.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class NameCache : public test_support::TempTree {
protected:
    // Makes the directory look unchanged for an hour or more, so that its names are kept; every
    // call gives a time of its own, as real changes do.
    void settle(const std::string& relative) {
        std::time_t when = std::time(nullptr) - 3600 - ++settled;
        struct timeval old[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimes(path(relative).c_str(), old), 0);
    }
    int settled = 0;

    std::string lookup(const std::string& relative, const char* name) {
        std::string result = name;
        return fold_lookup(path(relative), result) ? result : "<none>";
    }
};

TEST_F(NameCache, LookupsFollowEveryChangeOfTheDirectory) {
    make_dir("d");
    make_file("d/ReadMe");
    make_file("d/Xy");
    make_file("d/XY");
    for (bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled" : "fresh");
        if (settled) settle("d");
        EXPECT_EQ(lookup("d", "readme"), "ReadMe");
        EXPECT_EQ(lookup("d", "README"), "ReadMe"); // a second lookup, from the cache when kept
        EXPECT_EQ(lookup("d", "xy"), "XY");         // first byte-wise
        EXPECT_EQ(lookup("d", "missing"), "<none>");
        EXPECT_EQ(lookup("d", "readm"), "<none>");
    }
    // Entries added, removed and renamed after the names were kept.
    make_file("d/NewName");
    EXPECT_EQ(lookup("d", "newname"), "NewName");
    settle("d");
    EXPECT_EQ(lookup("d", "newname"), "NewName");
    ASSERT_EQ(::unlink(path("d/XY").c_str()), 0);
    EXPECT_EQ(lookup("d", "xy"), "Xy");
    settle("d");
    EXPECT_EQ(lookup("d", "xy"), "Xy");
    ASSERT_EQ(::rename(path("d/ReadMe").c_str(), path("d/READ.ME").c_str()), 0);
    EXPECT_EQ(lookup("d", "readme"), "<none>");
    EXPECT_EQ(lookup("d", "read.me"), "READ.ME");
    // A directory replaced by another of the same name.
    settle("d");
    EXPECT_EQ(lookup("d", "read.me"), "READ.ME");
    std::filesystem::remove_all(path("d"));
    make_dir("d");
    make_file("d/Other");
    settle("d");
    EXPECT_EQ(lookup("d", "read.me"), "<none>");
    EXPECT_EQ(lookup("d", "OTHER"), "Other");
    EXPECT_EQ(lookup("gone", "x"), "<none>");
    EXPECT_EQ(lookup("d/Other", "x"), "<none>"); // not a directory
}

TEST_F(NameCache, ManyDirectoriesAndLargeDirectoriesAgreeWithAFreshRead) {
    for (int i = 0; i < 40; ++i) {
        std::string dir = "dir" + std::to_string(i);
        make_dir(dir);
        make_file(dir + "/File" + std::to_string(i));
        settle(dir);
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(lookup("dir" + std::to_string(i), ("file" + std::to_string(i)).c_str()),
                      "File" + std::to_string(i));
    make_dir("big");
    for (int i = 0; i < 20100; ++i)
        make_file("big/N" + std::to_string(i));
    settle("big");
    EXPECT_EQ(lookup("big", "n20099"), "N20099");
    EXPECT_EQ(lookup("big", "n5"), "N5");
}

// In a directory too large to read for one name, the spellings of the name are tested instead:
// the answer is still the first byte-wise of the names that fold alike, and follows changes.
TEST_F(NameCache, LargeDirectoriesAnswerAsAFullRead) {
    make_dir("wide");
    for (int i = 0; i < 5000; ++i)
        make_file("wide/entry" + std::to_string(i));
    for (const char* name : {"cmd.EXE", "Cmd.exe", "cMD.exe", "a1b", "A1B"})
        make_file(std::string("wide/") + name);
    for (bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled" : "fresh");
        if (settled) settle("wide");
        EXPECT_EQ(lookup("wide", "CMD.EXE"), "Cmd.exe");
        EXPECT_EQ(lookup("wide", "cmd.exe"), "Cmd.exe");
        EXPECT_EQ(lookup("wide", "a1B"), "A1B");
        EXPECT_EQ(lookup("wide", "ENTRY4999"), "entry4999");
        EXPECT_EQ(lookup("wide", "entry5000"), "<none>");
        EXPECT_EQ(lookup("wide", "abcdefghijklmnopq"), "<none>"); // too many spellings: read
    }
    ASSERT_EQ(::unlink(path("wide/Cmd.exe").c_str()), 0);
    EXPECT_EQ(lookup("wide", "CMD.EXE"), "cMD.exe");
    make_file("wide/CMD.exe");
    EXPECT_EQ(lookup("wide", "cmd.exe"), "CMD.exe");
    ASSERT_EQ(::rename(path("wide/A1B").c_str(), path("wide/B1A").c_str()), 0);
    EXPECT_EQ(lookup("wide", "A1b"), "a1b");
    EXPECT_EQ(lookup("wide", "b1A"), "B1A");
}

// A directory first remembers only what was asked of it, then (asked something new) keeps all
// its names; both answer as a fresh read does, also through another path to the directory and
// for names of every length (the name of an entry is measured a word at a time).
TEST_F(NameCache, EveryWayOfAnsweringAgreesWithAFreshRead) {
    make_dir("d");
    std::string long_name;
    for (int length = 1; length <= 40; ++length) {
        long_name += static_cast<char>('A' + length % 26);
        make_file("d/" + long_name);
    }
    make_file("d/Caf\xc3\xa9"); // not ASCII: only its exact bytes fold alike
    ASSERT_EQ(::symlink(path("d").c_str(), path("link").c_str()), 0);
    const std::string fresh = lookup("d", "bcdEFG"); // before the directory is settled
    EXPECT_EQ(fresh, "BCDEFG");
    settle("d");
    for (const char* dir : {"d", "link", "d"}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(lookup(dir, "bcdefg"), "BCDEFG");
        EXPECT_EQ(lookup(dir, "bcdefg"), "BCDEFG"); // the same name again
        std::string asked;
        for (int length = 1; length <= 40; ++length) {
            asked += static_cast<char>('a' + length % 26);
            std::string expected = asked;
            for (char& c : expected)
                c = static_cast<char>(c - 'a' + 'A');
            EXPECT_EQ(lookup(dir, asked.c_str()), expected) << length;
        }
        EXPECT_EQ(lookup(dir, "CAF\xc3\xa9"), "Caf\xc3\xa9");
        EXPECT_EQ(lookup(dir, "CAF\xc3\x89"), "<none>");
        EXPECT_EQ(lookup(dir, "bcdefgh"), "BCDEFGH");
        EXPECT_EQ(lookup(dir, "bcdefgx"), "<none>");
    }
    std::vector<std::string> names{"bcd", "nothing", "BCDEFGHIJKL"};
    std::vector<bool> found;
    fold_lookup_all(path("d"), names, found);
    EXPECT_EQ(found, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(names, (std::vector<std::string>{"BCD", "nothing", "BCDEFGHIJKL"}));
}

} // namespace
} // namespace vosku
