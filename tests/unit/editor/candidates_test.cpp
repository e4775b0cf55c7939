// Completion candidates: finding the word, splitting it, the shortest candidate, the common
// continuation and the removal of duplicates.
#include "editor/candidates.h"

#include "base/options.h"
#include "session/local_variables.h"
#include "statement/session.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vosku {
namespace {

// Each test has a directory of its own; the scanning test fills it.
class Candidates : public test_support::TempTree {
protected:
    Session session;
};

TEST_F(Candidates, WordStartFindsTheWordEndingAtTheCursor) {
    struct Case {
        const char* line;
        int pos; // -1: the end of the line
        const char* stop;
        int expected;
    };
    const Case cases[] = {
        {"", -1, nullptr, 0},         {"ls", -1, nullptr, 0},
        {"ls foo", -1, nullptr, 3},   {"ls foo", 4, nullptr, 3}, // cursor inside the word
        {"ls foo ", -1, nullptr, 7},                             // an empty word after a blank
        {"  ls", -1, nullptr, 2},     {"ls \"a b\"c", -1, nullptr, 3}, // blanks inside quotes
        {"ls \"a b", -1, nullptr, 3},                                  // an unclosed quote
        {"cat <in", -1, nullptr, 5},  {"cat >>out", -1, nullptr, 6},
        {"cat <", -1, nullptr, 5},                            // never beyond the cursor
        {"set x=c:\\os", -1, "=", 6}, {"set x=", -1, "=", 4}, // a listed last byte ends no word
        {"set =a", -1, "=", 5},                               // a listed first byte is skipped
        {"a;b;c", -1, ";", 4},
    };
    for (const Case& c : cases) {
        int len = static_cast<int>(std::strlen(c.line));
        int pos = c.pos < 0 ? len : c.pos;
        EXPECT_EQ(word_start(c.line, nullptr, len, pos, c.stop), c.expected)
            << "\"" << c.line << "\" at " << pos;
    }
}

class SplitWord : public ::testing::Test {
protected:
    void SetUp() override {
        session.variables.set("HOME", "C:\\h");
        session.variables.set("SYSTEM_INI", "D:\\os2\\system.ini");
    }
    void TearDown() override { shell_options.tilda_without_root = 0; }

    Session session;
};

TEST_F(SplitWord, BuildsDirectoryAndPrefix) {
    struct Case {
        const char* word;
        bool without_root;
        const char* dir;
        const char* prefix;
        char result;
        char separator;
    };
    const Case cases[] = {
        {"foo", false, ".", "foo", 0, 0},
        {"", false, ".", "", 0, 0},
        {"a\\b\\fo", false, "a\\b\\.", "fo", '\\', '\\'},
        {"a/b/", false, "a/b/.", "", '/', '/'},
        {"c:fo", false, "c:.", "fo", ':', 0},
        {"~/fo", false, "C:\\h/.", "fo", '/', '/'},
        {"~\\", false, "C:\\h\\.", "", '\\', '\\'},
        {"~x/fo", false, "~x/.", "fo", '/', '/'},
        {"~fo", false, "~.", "fo", '~', 0},
        {"~fo", true, "C:\\h\\..\\.", "fo", '~', 0},
        {"~x/fo", true, "C:\\h\\..\\x/.", "fo", '/', '/'},
        {"~:fo", true, "D:.", "fo", ':', 0},
        {".../fo", false, "..\\../.", "fo", '/', '/'},
        {"....\\fo", false, "..\\..\\..\\.", "fo", '\\', '\\'},
        {"../fo", false, "../.", "fo", '/', '/'},
    };
    for (const Case& c : cases) {
        shell_options.tilda_without_root = c.without_root;
        CandidateList list;
        EXPECT_EQ(split_word(session, list, c.word), c.result) << c.word;
        EXPECT_STREQ(list.dir, c.dir) << c.word;
        EXPECT_STREQ(list.prefix, c.prefix) << c.word;
        EXPECT_EQ(list.prefix_len, static_cast<int>(std::strlen(c.prefix))) << c.word;
        EXPECT_EQ(list.separator, c.separator) << c.word;
        EXPECT_FALSE(list.overlong) << c.word;
    }
}

TEST_F(SplitWord, AWordTooLongForTheTextsGivesNoCandidates) {
    CandidateList list;
    std::string dir_word = std::string(300, 'd') + "\\x";
    split_word(session, list, dir_word.c_str());
    EXPECT_TRUE(list.overlong);
    std::string name_word = "a\\" + std::string(300, 'n');
    split_word(session, list, name_word.c_str());
    EXPECT_TRUE(list.overlong);
    EXPECT_LT(static_cast<int>(std::strlen(list.dir)), candidate_text_size);
    EXPECT_LT(list.prefix_len, candidate_text_size);
    EXPECT_EQ(scan_directory(session, list, false, true), 0);
}

// A list with prefix `prefix` holding `names`; a name ending in "/" is a directory.
void fill(CandidateList& list, const char* prefix, const std::vector<const char*>& names) {
    std::strcpy(list.prefix, prefix);
    list.prefix_len = static_cast<int>(std::strlen(prefix));
    for (const char* name : names) {
        std::string n = name;
        bool dir = !n.empty() && n.back() == '/';
        if (dir) n.pop_back();
        ASSERT_EQ(add_name(list, n.c_str()), 0) << name;
        if (dir) list.head->attributes = attr_directory;
    }
}

// The names of a list in order, each followed by a blank.
std::string names_of(const CandidateList& list) {
    std::string names;
    for (const FileEntry* e = list.head; e != nullptr; e = e->next) {
        names += e->name();
        names += ' ';
    }
    return names;
}

TEST_F(Candidates, ScanDirectoryTakesTheEntriesItsRulesAllow) {
    make_dir("sub");
    for (const char* name :
         {"a.exe", "b.CMD", "c.Bat", "d.com", "e.class", "f.txt", "h", "..x", ".hid", "bak~"})
        make_file(name, "x");
    make_program("g", "x");
    std::string os2_dir = os2() + "\\.";
    struct Case {
        const char* prefix;
        bool executables_only, with_directories, hidden, tilda;
        const char* expected;
    };
    const Case cases[] = {
        {"", false, true, false, false, "a.exe b.CMD c.Bat d.com e.class f.txt g h sub "},
        {"", true, true, false, false, "a.exe b.CMD c.Bat d.com e.class g sub "},
        {"", true, false, false, false, "a.exe b.CMD c.Bat d.com e.class g "},
        {"", false, true, true, true, ".hid a.exe b.CMD bak~ c.Bat d.com e.class f.txt g h sub "},
        {"B", false, true, false, true, "b.CMD bak~ "},
        {".", false, true, true, false, ".hid "}, // "." and names starting ".." never
    };
    int saved_hidden = shell_options.complete_hidden, saved_tilda = shell_options.complete_tilda;
    for (const Case& c : cases) {
        shell_options.complete_hidden = c.hidden;
        shell_options.complete_tilda = c.tilda;
        CandidateList list;
        std::strcpy(list.dir, os2_dir.c_str());
        std::strcpy(list.prefix, c.prefix);
        list.prefix_len = static_cast<int>(std::strlen(c.prefix));
        scan_directory(session, list, c.executables_only, c.with_directories);
        sort_candidates(list);
        EXPECT_EQ(names_of(list), c.expected) << c.prefix << c.executables_only << c.hidden;
    }
    shell_options.complete_hidden = saved_hidden;
    shell_options.complete_tilda = saved_tilda;
}

TEST_F(Candidates, AddNameTakesOnlyNamesWithThePrefix) {
    CandidateList list;
    fill(list, "ma", {"Makefile", "main.c"});
    EXPECT_EQ(add_name(list, "m"), -1);
    EXPECT_EQ(add_name(list, "xmake"), -1);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.max_len, 8);
}

TEST_F(Candidates, CommonContinuationAndShortest) {
    struct Case {
        const char* prefix;
        std::vector<const char*> names;
        const char* common;
        const char* shortest;
    };
    const Case cases[] = {
        {"ma", {"Makefile", "main.c"}, "", "main.c"},
        {"re", {"report1", "Report2"}, "port", "report1"},
        {"m", {"MAKEfile", "makeFILE2"}, "AKEfile", "MAKEfile"},
        {"m",
         {"makeFILE2", "MAKEfile"},
         "AKEfile",
         "MAKEfile"}, // in the shortest's case // letters compared without case
        {"", {"abc", "abd/", "abe"}, "ab", "abd"},  // the directory wins a tie
        {"", {"abc", "abd/", "abe/"}, "ab", "abe"}, // the last directory
        {"", {"xyz", "abc"}, "", "xyz"},            // no directory: the first
        {"p", {"prog"}, "rog", "prog"},
    };
    for (const Case& c : cases) {
        CandidateList list;
        fill(list, c.prefix, c.names);
        list.sort(sort_unsorted); // back to the order added
        EXPECT_EQ(common_continuation(list), c.common) << c.shortest;
        EXPECT_STREQ(shortest_candidate(list)->name(), c.shortest);
        const FileEntry* shortest = nullptr;
        common_continuation(list, &shortest);
        EXPECT_EQ(shortest, shortest_candidate(list));
    }
    CandidateList empty;
    EXPECT_EQ(common_continuation(empty), "");
    EXPECT_EQ(shortest_candidate(empty), nullptr);
}

// The summary of candidates found without sorting agrees with the sorted list without duplicates,
// for random names around a prefix: letters in both cases, duplicates, directories, double-byte
// characters and lone lead bytes.
TEST_F(Candidates, SummaryAgreesWithTheSortedList) {
    test_support::EnvGuard env;
    env.prepare_code_pages("932,850"); // 0x81 leads a double-byte character
    const char* const pieces[] = {"a",        "A",    "b", "B", "ab", "\x81\x40",
                                  "\x81\x61", "\x81", "^", "x", "."};
    std::mt19937 random(45);
    int summed = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string prefix = round % 3 == 0 ? "" : round % 3 == 1 ? "a" : "Ab";
        std::vector<std::string> texts;
        std::vector<bool> directories;
        const int count = 1 + static_cast<int>(random() % 7);
        for (int i = 0; i < count; ++i) {
            std::string name = prefix;
            for (char& c : name) // the prefix matches in any letter case
                if (random() % 2) c = static_cast<char>(c ^ 0x20);
            const int length = static_cast<int>(random() % 4);
            for (int k = 0; k < length; ++k)
                name += pieces[random() % (sizeof pieces / sizeof pieces[0])];
            if (name.empty()) name = "z";
            if (i > 0 && random() % 4 == 0) name = texts[random() % texts.size()]; // a twin
            texts.push_back(name);
            directories.push_back(random() % 5 == 0);
        }
        CandidateList list;
        std::strcpy(list.prefix, prefix.c_str());
        list.prefix_len = static_cast<int>(prefix.size());
        std::vector<CandidateName> names;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ASSERT_EQ(add_name(list, texts[i].c_str()), 0);
            if (directories[i]) list.head->attributes = attr_directory;
            names.push_back(
                CandidateName{texts[i].c_str(), static_cast<int>(texts[i].size()), directories[i]});
        }
        const CandidateSummary summary = summarize_candidates(names, list.prefix_len);
        sort_candidates(list);
        SCOPED_TRACE(::testing::PrintToString(texts));
        EXPECT_EQ(summary.count, list.count > 2 ? 2 : list.count);
        if (summary.needs_list) {
            // Only when a directory is among the shortest names.
            int shortest_length = names.front().length;
            for (const CandidateName& n : names)
                shortest_length = std::min(shortest_length, n.length);
            bool directory = false;
            for (const CandidateName& n : names)
                directory = directory || (n.is_directory && n.length == shortest_length);
            EXPECT_TRUE(directory);
            continue;
        }
        ++summed;
        const FileEntry* shortest = nullptr;
        const std::string common = common_continuation(list, &shortest);
        EXPECT_EQ(summary.common, common);
        EXPECT_EQ(
            std::string(summary.shortest.name, static_cast<std::size_t>(summary.shortest.length)),
            shortest->name());
        EXPECT_EQ(summary.shortest.is_directory, shortest->is_directory());
    }
    EXPECT_GT(summed, 2000) << "most rounds are summed up without the list";
    EXPECT_EQ(summarize_candidates({}, 0).count, 0);
}

TEST_F(Candidates, SortingRemovesNamesEqualAfterThePrefix) {
    CandidateList list;
    fill(list, "l", {"ls", "lx", "ls", "LS", "ls"});
    sort_candidates(list);
    for (const FileEntry* e = list.head; e->next != nullptr; e = e->next)
        EXPECT_EQ(e->next->prev, e);
    EXPECT_EQ(names_of(list), "LS ls lx ");
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.last()->next, nullptr);
}

TEST_F(Candidates, TheDirectorySeparator) {
    CandidateList list;
    list.separator = '/';
    EXPECT_EQ(directory_separator(list), '/');
    list.separator = 0;
    int saved = shell_options.complete_tail_slash;
    shell_options.complete_tail_slash = '\\';
    EXPECT_EQ(directory_separator(list), '\\');
    shell_options.complete_tail_slash = '/';
    EXPECT_EQ(directory_separator(list), '/');
    shell_options.complete_tail_slash = saved;
}

} // namespace
} // namespace vosku
