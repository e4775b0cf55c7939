// The program search under each caller's rules: the places and their order, the forms of the
// name, empty list entries, letter case, what counts as found and the room for a candidate.
#include "platform/program_search.h"

#include <chrono>
#include <functional>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/drives.h"
#include "platform/files.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

using ProgramSearch = test_support::TempTree;

const char* const shell_suffixes[] = {".exe", ".cmd", ".com", "", nullptr};
const char* const library_suffixes[] = {".exe", "", nullptr};

// The rules of the shell's command search, cmd.exe and the C library's program start.
const ProgramRules shell{
    .suffixes = shell_suffixes, .empty_entry_is_root = true, .test = ProgramTest::file};
const ProgramRules processor{.suffixes = shell_suffixes,
                             .exe_also_bare = true,
                             .letter_case = LetterCase::exact_first,
                             .test = ProgramTest::executable_or_batch};
const ProgramRules library{.suffixes = library_suffixes,
                           .exe_also_bare = true,
                           .current_directory_first = false,
                           .test = ProgramTest::executable};

TEST_F(ProgramSearch, EachCallersRules) {
    for (const char* dir : {"work", "bin/dir.exe", "one", "two"})
        make_dir(dir);
    for (const char* file : {"work/w", "bin/tool.exe", "bin/tool", "one/Prog", "two/prog"}) {
        make_file(file, "#!/bin/sh\n");
        ::chmod(path(file).c_str(), 0755);
    }
    for (const char* file : {"top.com", "bin/Script.CMD", "bin/data"})
        make_file(file, "text\n");
    map_d();
    ASSERT_EQ(set_current_drive('D'), NO_ERROR);
    ASSERT_EQ(sys_chdir("D:\\work"), NO_ERROR);

    struct Case {
        const ProgramRules& rules;
        ProgramQuery query;
        const char* os2; // null: not found
        int suffix;
    } cases[] = {
        {shell, {"tool", false, false, "\\bin"}, "\\bin\\tool.exe", 0},
        {shell, {"w", false, false, "\\bin"}, "w", 3},       // where it stands first
        {library, {"w", false, false, "\\bin"}, nullptr, 0}, // the list only
        {library, {"..\\work\\w", true, false, "\\bin"}, "..\\work\\w", 1},
        {shell, {"top", false, false, "nothing;;\\bin"}, "\\top.com", 2}, // empty entry: root
        {shell, {"top", false, false, "\\bin;"}, nullptr, 0}, // not after a trailing ";"
        {processor, {"top", false, false, "nothing;;\\bin"}, nullptr, 0},
        {library, {"TOOL.EXE", false, true, ";\\bin"}, "\\bin\\TOOL.EXE", -1},
        {library, {"tool.exe", false, true, "\\two"}, nullptr, 0},
        {library, {"\\bin\\tool", true, false, "\\two"}, "\\bin\\tool.exe", 0},
        {processor, {"tool.exe.exe", false, true, "\\bin\\"}, "\\bin\\tool.exe", -1},
        {shell, {"tool.exe.exe", false, true, "\\bin"}, nullptr, 0},
        // Exact spelling anywhere before another letter case nearer.
        {processor, {"prog", false, false, "\\one;\\two"}, "\\two\\prog", 3},
        {shell, {"prog", false, false, "\\one;\\two"}, "\\one\\prog", 3},
        // What counts as found.
        {processor, {"script", false, false, "\\bin"}, "\\bin\\script.cmd", 1},
        {library, {"script.cmd", false, false, "\\bin"}, nullptr, 0},
        {shell, {"data", false, false, "\\bin"}, "\\bin\\data", 3},
        {processor, {"data", false, false, "\\bin"}, nullptr, 0},
        {shell, {"dir", false, false, "\\bin"}, nullptr, 0}, // a directory named dir.exe
    };
    for (const Case& c : cases) {
        FoundProgram found;
        const bool ok = find_program(c.query, c.rules, found);
        EXPECT_EQ(ok, c.os2 != nullptr) << c.query.name << " in " << c.query.list;
        if (!ok || c.os2 == nullptr) continue;
        EXPECT_EQ(found.os2, c.os2) << c.query.name;
        EXPECT_EQ(found.suffix, c.suffix) << c.query.name;
    }
}

// Along the list a name is tried as spelled, then in lower case, and only then in any letter case
// (the first byte-wise): the lower-case spelling wins where a directory holds two spellings.
TEST_F(ProgramSearch, LowerCaseBeforeAnyOtherLetterCase) {
    for (const char* file : {"bin/Run", "bin/run", "bin/Other.EXE", "bin/Mixed", "bin/MIXED"})
        make_program(file, "#!/bin/sh\n");
    map_d();
    struct Case {
        const char* name;
        const char* host; // relative to the tree
        int suffix;
    } cases[] = {
        {"RUN", "bin/run", 3},
        {"Run", "bin/Run", 3},
        {"other", "bin/Other.EXE", 0},
        {"mixed", "bin/MIXED", 3},
    };
    for (const ProgramRules* rules : {&shell, &processor}) {
        for (const Case& c : cases) {
            FoundProgram found;
            ASSERT_TRUE(find_program({c.name, false, false, "D:\\bin"}, *rules, found)) << c.name;
            EXPECT_EQ(found.host, path(c.host)) << c.name;
            EXPECT_EQ(found.suffix, c.suffix) << c.name;
        }
    }
}

TEST_F(ProgramSearch, CandidatesMustFitTheRoom) {
    make_dir("bin");
    for (const char* file : {"bin/tool.exe", "bin/tool"})
        make_file(file, "x\n");
    ProgramRules rules = shell;
    FoundProgram found;
    rules.room = 13; // "bin\tool.exe" and its terminator
    ASSERT_TRUE(find_program({"tool", false, false, "bin"}, rules, found));
    EXPECT_EQ(found.os2, "bin\\tool.exe");
    rules.room = 12;
    ASSERT_TRUE(find_program({"tool", false, false, "bin"}, rules, found));
    EXPECT_EQ(found.os2, "bin\\tool");
    rules.room = 8;
    EXPECT_FALSE(find_program({"tool", false, false, "bin"}, rules, found));
}

TEST_F(ProgramSearch, ExactNameWhereItStandsKeepsItsRelativeHostPath) {
    make_file("tool", "#!/bin/sh\n");
    ::chmod(path("tool").c_str(), 0755);
    FoundProgram found;
    ASSERT_TRUE(find_program({"tool", false, false, nullptr}, processor, found));
    EXPECT_EQ(found.host, "tool");
    EXPECT_FALSE(found.in_list);
    ASSERT_TRUE(find_program({"TOOL", false, false, nullptr}, processor, found));
    EXPECT_EQ(found.host, path("tool"));
}

// An answer found once is given again while nothing it rests on has changed; each change below
// happens after the answer had settled and been kept, and the next search follows it.
TEST_F(ProgramSearch, AKeptAnswerFollowsEveryChangeOfWhatItRestsOn) {
    make_dir("one");
    make_program("two/tool", "#!/bin/sh\n");
    map_d();
    const ProgramQuery query{"tool", false, false, "D:\\one;D:\\two"};
    auto settle_and_find = [&](const char* expected) {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        for (int i = 0; i < 2; ++i) { // the first keeps the answer, the second is given it
            FoundProgram found;
            const bool ok = find_program(query, library, found);
            ASSERT_EQ(ok, expected != nullptr) << (expected ? expected : "none");
            if (ok) {
                EXPECT_EQ(found.host, path(expected));
            }
        }
    };
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* expected; // relative to the tree; null: not found
    } changes[] = {
        {"a program made in an earlier directory", [&] { make_program("one/tool", "x\n"); },
         "one/tool"},
        {"the program made not executable",
         [&] { ::chmod(path("one/tool").c_str(), 0644); }, "two/tool"},
        {"a program with the first suffix beside it",
         [&] { make_program("two/tool.exe", "x\n"); }, "two/tool.exe"},
        {"the program removed", [&] { std::remove(path("two/tool.exe").c_str()); }, "two/tool"},
        {"its directory replaced by a link to another",
         [&] {
             ::rename(path("two").c_str(), path("old").c_str());
             make_dir("three");
             ::symlink(path("three").c_str(), path("two").c_str());
         },
         nullptr},
    };
    settle_and_find("two/tool");
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        FoundProgram found;
        const bool ok = find_program(query, library, found);
        ASSERT_EQ(ok, change.expected != nullptr);
        if (ok) {
            EXPECT_EQ(found.host, path(change.expected));
        }
        settle_and_find(change.expected);
    }
}

} // namespace
} // namespace vosku
