// Completion at a terminal: Tab, the listing on a second Tab and Ctrl-D, the candidate menu, and
// the absolute-path and URL forms.
#include "tests/term/terminal.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vosku_test {
namespace {

const std::string tab = "\t", alt_enter = "\x1b\r", down = "\x1b[B", up = "\x1b[A";
const std::string f1 = "\x1bOP", f2 = "\x1bOQ";

TermSetup in_dir(std::vector<std::pair<std::string, std::string>> files,
                 std::vector<std::string> env = {}) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.env.insert(s.env.end(), env.begin(), env.end());
    s.files = std::move(files);
    return s;
}

// The line holding the cursor is `text` with the cursor at its end (trailing blanks included).
::testing::AssertionResult line_is(Terminal& t, const std::string& text) {
    auto rows = t.cursor_rows_are({text.substr(0, text.find_last_not_of(' ') + 1)});
    if (!rows) return rows;
    return t.cursor_is(static_cast<int>(text.size()));
}

void make_executable(const Terminal& t, const std::string& name) {
    std::filesystem::permissions(std::filesystem::path(t.dir()) / name,
                                 std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
}

const std::vector<std::pair<std::string, std::string>> make_and_main = {{"Makefile", "all:\n"},
                                                                        {"main.c", "int x;\n"}};

struct TabCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> env;
    std::string before; // command lines run first
    std::string typed;
    std::string expected;
    bool bell;
};

TEST(TermCompletion, TabCompletesAsFarAsTheCandidatesAgree) {
    const std::vector<TabCase> cases = {
        {"unique file takes the candidate's case",
         make_and_main,
         {},
         "",
         "ls mak",
         "vz: ls Makefile ",
         false},
        {"two candidates leave the word", make_and_main, {}, "", "ls ma", "vz: ls ma", false},
        {"common prefix is added",
         {{"report1.txt", ""}, {"report2.txt", ""}},
         {},
         "",
         "ls re",
         "vz: ls report",
         false},
        {"nothing matches", make_and_main, {}, "", "ls zz", "vz: ls zz", true},
        {"directory gets a backslash",
         {{"subdir/x", ""}},
         {},
         "",
         "cd sub",
         "vz: cd subdir\\",
         false},
        {"directory with tail slash on",
         {{"subdir/x", ""}},
         {},
         "option +complete_tail_slash\r",
         "cd sub",
         "vz: cd subdir/",
         false},
        {"typed slash is kept",
         {{"a/subdir/x", ""}},
         {},
         "",
         "cd a/sub",
         "vz: cd a/subdir/",
         false},
        {"file in a subdirectory",
         {{"a/notes.txt", ""}},
         {},
         "",
         "ls a\\no",
         "vz: ls a\\notes.txt ",
         false},
        {"directory with a blank stays open",
         {{"program files/x", ""}},
         {},
         "",
         "cd progr",
         "vz: cd \"program files\\",
         false},
        {"file with a blank is closed",
         {{"my notes.txt", ""}},
         {},
         "",
         "ls my",
         "vz: ls \"my notes.txt\" ",
         false},
        {"quoted word",
         {{"my notes.txt", ""}},
         {},
         "",
         "ls \"my n",
         "vz: ls \"my notes.txt\" ",
         false},
        {"closed quotes in the directory part",
         {{"my dir/file1", ""}},
         {},
         "",
         "ls \"my dir\"\\fi",
         "vz: ls \"my dir\"\\file1 ",
         false},
        {"a name with a blank after closed quotes",
         {{"my dir/file 1", ""}},
         {},
         "",
         "ls \"my dir\"\\fi",
         "vz: ls \"my dir\"\\\"file 1\" ",
         false},
        {"a name the line grammar reads is quoted",
         {{"a&echo>victim", ""}},
         {},
         "",
         "ls a",
         "vz: ls \"a&echo>victim\" ",
         false},
        {"percent and parentheses are quoted too",
         {{"100%(x).txt", ""}},
         {},
         "",
         "ls 10",
         "vz: ls \"100%(x).txt\" ",
         false},
        {"a quote in a name is doubled",
         {{"say\"hi\"", ""}},
         {},
         "",
         "ls sa",
         "vz: ls \"say\"\"hi\"\"\" ",
         false},
        {"a quote in a name typed inside quotes",
         {{"say\"hi\"", ""}},
         {},
         "",
         "ls \"sa",
         "vz: ls \"say\"\"hi\"\"\" ",
         false},
        {"hidden file needs its option", {{".secret", ""}}, {}, "", "ls .se", "vz: ls .se", true},
        {"hidden file with the option",
         {{".secret", ""}},
         {},
         "option +complete_hidden\r",
         "ls .se",
         "vz: ls .secret ",
         false},
        {"backup file needs its option",
         {{"old.txt", ""}, {"old.txt~", ""}},
         {},
         "",
         "ls ol",
         "vz: ls old.txt ",
         false},
        {"backup file with the option",
         {{"old.txt", ""}, {"old.txt~", ""}},
         {},
         "option +complete_tilda\r",
         "ls ol",
         "vz: ls old.txt",
         false},
        {"home directory",
         make_and_main,
         {},
         "mkdir deeper\rcd deeper\r",
         "ls ~/mak",
         "vz: ls ~/Makefile ",
         false},
        {"three dots go up two directories",
         make_and_main,
         {},
         "mkdir a\rmkdir a\\b\rcd a\\b\r",
         "ls ...\\mak",
         "vz: ls ...\\Makefile ",
         false},
        {"NOTPATHCHAR ends a word",
         make_and_main,
         {"NOTPATHCHAR=="},
         "",
         "set x=mak",
         "vz: set x=Makefile ",
         false},
        {"redirection sign is no part of the word",
         make_and_main,
         {},
         "",
         "echo >mak",
         "vz: echo >Makefile ",
         false},
        {"alias in command position", {}, {}, "alias zqfoo echo hi\r", "zqf", "vz: zqfoo ", false},
        {"built-in command in command position", {}, {}, "", "unali", "vz: unalias ", false},
        {"argument position offers no commands", {}, {}, "", "echo unali", "vz: echo unali", true},
        {"directory in command position", {{"zqdir/x", ""}}, {}, "", "zqd", "vz: zqdir\\", false},
        {"plain file is no command", {{"zqfile", ""}}, {}, "", "zqf", "vz: zqf", true},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.what);
        Terminal t(in_dir(c.files, c.env));
        if (!c.before.empty()) t.type(c.before);
        t.type(c.typed + tab);
        EXPECT_TRUE(line_is(t, c.expected)) << t.screen();
        if (c.bell)
            EXPECT_TRUE(t.rang());
        else
            EXPECT_EQ(t.bells(), 0) << t.screen();
    }
}

TEST(TermCompletion, CompletedNamesRunAsNames) {
    Terminal t(in_dir({{"a&echo>victim", "first\n"},
                       {"b&touch PWNED&x", "second\n"},
                       {"c\"&touch PWNED&\"", "third\n"},
                       {"victim", "keep\n"}}));
    for (const char* typed : {"cat a", "cat b", "cat c"})
        t.type(typed + tab + "\r");
    EXPECT_TRUE(t.wait_for("third")) << t.screen();
    EXPECT_TRUE(t.wait_for("first")) << t.screen();
    EXPECT_TRUE(t.wait_for("second")) << t.screen();
    EXPECT_TRUE(t.cursor_rows_are({"third", "vz:"})) << t.screen(); // the last line has ended
    std::ifstream victim(std::filesystem::path(t.dir()) / "victim");
    std::string kept((std::istreambuf_iterator<char>(victim)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "keep\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(t.dir()) / "PWNED"));
}

// A directory with a blank in its name is completed with its quote open for the next Tab; Enter
// runs the line as it stands, the quote closed at the end of the line.
TEST(TermCompletion, OpenQuoteOfACompletedDirectoryClosesAtTheLineEnd) {
    Terminal t(in_dir({{"My Documents/notes.txt", "inside\n"}}));
    t.type("cd My" + tab);
    EXPECT_TRUE(line_is(t, "vz: cd \"My Documents\\"));
    t.type("\r"
           "let cwd\r");
    EXPECT_TRUE(t.cursor_rows_are({"CWD=C:" + t.dir() + "/My Documents", "vz:"})) << t.screen();
    t.type("cd ..\r"
           "\x0c"
           "cat My" +
           tab);
    EXPECT_TRUE(line_is(t, "vz: cat \"My Documents\\"));
    t.type(tab);
    EXPECT_TRUE(line_is(t, "vz: cat \"My Documents\\notes.txt\" "));
    t.type("\r");
    EXPECT_TRUE(t.cursor_rows_are({"inside", "vz:"})) << t.screen();
    t.type("cat My" + tab + "\r");
    EXPECT_TRUE(t.wait_for("Is a directory")) << t.screen();
}

TEST(TermCompletion, ProgramsOnPathAndInTheCurrentDirectory) {
    Terminal t(in_dir({{"zqtool", "#!/bin/sh\n"},
                       {"bin/zqtool", "#!/bin/sh\n"},
                       {"bin/zqother", "#!/bin/sh\n"},
                       {"zqtool.txt", ""}}));
    make_executable(t, "zqtool");
    make_executable(t, "bin/zqtool");
    make_executable(t, "bin/zqother");
    t.type("set PATH=bin\r");
    // Found twice, offered once: a unique completion with its blank.
    t.type("zqt" + tab);
    EXPECT_TRUE(line_is(t, "vz: zqtool ")) << t.screen();
    t.type("\x15zqo" + tab);
    EXPECT_TRUE(line_is(t, "vz: zqother ")) << t.screen();
    // A word with a path offers the executables of that directory.
    t.type("\x15./zq" + tab);
    EXPECT_TRUE(line_is(t, "vz: ./zqtool ")) << t.screen();
    EXPECT_EQ(t.bells(), 0);
    // Programs on PATH come from the command-name cache, which only rehash refreshes.
    { std::ofstream(std::filesystem::path(t.dir()) / "bin/zqnew") << "#!/bin/sh\n"; }
    make_executable(t, "bin/zqnew");
    t.type("\x15zqn" + tab);
    EXPECT_TRUE(line_is(t, "vz: zqn")) << t.screen();
    EXPECT_TRUE(t.rang());
    t.type("\x15rehash >nul\r");
    t.type("zqn" + tab);
    EXPECT_TRUE(line_is(t, "vz: zqnew ")) << t.screen();
}

TEST(TermCompletion, TabSeesWhatChangedInTheDirectorySinceTheLastTab) {
    Terminal t(in_dir({{"zqa1", ""}, {"zqa2", ""}}));
    const std::filesystem::path dir = t.dir();
    // An hour back: the directory's names may be kept from one Tab for the next.
    auto settle = [&] {
        std::filesystem::last_write_time(dir, std::filesystem::file_time_type::clock::now() -
                                                  std::chrono::hours(1));
    };
    settle();
    t.type("ls zq" + tab);
    EXPECT_TRUE(line_is(t, "vz: ls zqa")) << t.screen();
    { std::ofstream(dir / "zqb") << ""; }
    settle();
    t.type("\x15ls zq" + tab);
    EXPECT_TRUE(line_is(t, "vz: ls zq")) << t.screen();
    std::filesystem::remove(dir / "zqb");
    std::filesystem::remove(dir / "zqa2");
    settle();
    t.type("\x15ls zq" + tab);
    EXPECT_TRUE(line_is(t, "vz: ls zqa1 ")) << t.screen();
}

TEST(TermCompletion, SecondTabAndCtrlDList) {
    Terminal t(
        in_dir({{"Makefile", ""}, {"main.c", ""}, {"mdir/x", ""}, {"zqa1", ""}, {"zqa2", ""}}));
    t.type("ls m" + tab);
    EXPECT_TRUE(line_is(t, "vz: ls m"));
    t.type(tab);
    // Byte order, upper case first; a directory marked; the line drawn again below.
    EXPECT_TRUE(t.cursor_rows_are({"vz: ls m", "Makefile  main.c    mdir\\", "vz: ls m"}))
        << t.screen();
    EXPECT_TRUE(t.cursor_is(8));
    t.type("\x15 zq" + tab);
    // After one blank the first word is a command name for Tab, a file name for Ctrl-D.
    EXPECT_TRUE(line_is(t, "vz:  zq")) << t.screen();
    EXPECT_TRUE(t.rang());
    t.type("\x04");
    EXPECT_TRUE(t.cursor_rows_are({"zqa1  zqa2", "vz:  zq"})) << t.screen();
    // A directory is marked with the separator the word was typed with.
    t.type("\x15ls ./m\x04");
    EXPECT_TRUE(t.cursor_rows_are({"Makefile  main.c    mdir/", "vz: ls ./m"})) << t.screen();
}

TEST(TermCompletion, ListingFillsColumnsTopToBottom) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 30; ++i)
        files.push_back({"item" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dat", ""});
    Terminal t(in_dir(files));
    t.type("ls it\x04");
    // 10-byte names in 12-column cells: 6 to a row of 80, 5 rows; column k starts at 5k.
    EXPECT_TRUE(t.cursor_rows_are({
        "item00.dat  item05.dat  item10.dat  item15.dat  item20.dat  item25.dat",
        "item01.dat  item06.dat  item11.dat  item16.dat  item21.dat  item26.dat",
        "item02.dat  item07.dat  item12.dat  item17.dat  item22.dat  item27.dat",
        "item03.dat  item08.dat  item13.dat  item18.dat  item23.dat  item28.dat",
        "item04.dat  item09.dat  item14.dat  item19.dat  item24.dat  item29.dat",
        "vz: ls it",
    })) << t.screen();
}

TEST(TermCompletion, ListingShowsControlBytesOfNamesAsQuestionMarks) {
    Terminal t(in_dir({{"zz\x1b[2Jx", ""}, {"zz2", ""}}));
    t.type("ls zz\x04");
    EXPECT_TRUE(t.cursor_rows_are({"vz: ls zz", "zz?[2Jx  zz2", "vz: ls zz"})) << t.screen();
}

TEST(TermCompletion, ListingShowsObjectAndOptionNamesUnderCompleteEtc) {
    Terminal t(in_dir({{"readme", ""}}));
    t.type("option +complete_etc\r");
    t.type("open \x04");
    EXPECT_TRUE(t.wait_for("<WP_DESKTOP>")) << t.screen();
    // The line is drawn again below the listing; the listing is below the option line.
    EXPECT_TRUE(t.cursor_rows_are({"vz: open"})) << t.screen();
    std::string listing = t.screen().substr(t.screen().find('\n'));
    EXPECT_NE(listing.find("complete_etc"), std::string::npos) << t.screen();
    EXPECT_NE(listing.find("readme"), std::string::npos) << t.screen();
    // The leading "<" is no part of the word, so nothing begins with "WP_D".
    t.type("\x15open <WP_D" + tab);
    EXPECT_TRUE(line_is(t, "vz: open <WP_D")) << t.screen();
    EXPECT_TRUE(t.rang());
}

TEST(TermCompletion, MenuCyclesAndAcceptsOrCancels) {
    Terminal t(in_dir({{"beta", ""}, {"bravo/x", ""}, {"bz", ""}}));
    t.type("ls b" + alt_enter);
    EXPECT_TRUE(t.cursor_rows_are({"vz: ls beta"})) << t.screen();
    t.type(down);
    EXPECT_TRUE(t.cursor_rows_are({"vz: ls bravo\\"})) << t.screen();
    t.type(down + down);
    EXPECT_TRUE(t.cursor_rows_are({"vz: ls beta"})) << t.screen(); // wrapped
    t.type(up);
    EXPECT_TRUE(t.cursor_rows_are({"vz: ls bz"})) << t.screen();
    t.type("\x07"); // cancel: the line as it was
    EXPECT_TRUE(line_is(t, "vz: ls b")) << t.screen();
    t.type(alt_enter + down + "\r"); // fix
    EXPECT_TRUE(line_is(t, "vz: ls bravo\\")) << t.screen();
    t.type("\x15ls b" + alt_enter + "x"); // a letter accepts, then is typed
    EXPECT_TRUE(line_is(t, "vz: ls betax")) << t.screen();
    t.type("\x15ls q" + alt_enter);
    EXPECT_TRUE(line_is(t, "vz: ls q"));
    EXPECT_TRUE(t.rang());
}

TEST(TermCompletion, MenuQuotesWhatTheLineGrammarReads) {
    Terminal t(in_dir({{"zz&x\"y", ""}}));
    t.type("ls zz" + alt_enter + "\r");
    EXPECT_TRUE(line_is(t, "vz: ls \"zz&x\"\"y")) << t.screen();
}

TEST(TermCompletion, MenuFallsBackToWildcardMatches) {
    Terminal t(in_dir({{"one.log", ""}, {"two.log", ""}}));
    t.type("ls *.log" + alt_enter);
    EXPECT_TRUE(t.cursor_rows_are({"vz: ls one.log"})) << t.screen();
    t.type(down + "\r");
    EXPECT_TRUE(line_is(t, "vz: ls two.log")) << t.screen();
}

TEST(TermCompletion, FullPathAndUrl) {
    Terminal t(in_dir({{"a/b/x", ""}, {"readme.txt", ""}}));
    std::string drive_path = "C:" + t.dir();
    t.type("cd a\\b\r");
    t.type("ls ..\\x" + f1);
    EXPECT_TRUE(line_is(t, "vz: ls " + drive_path + "/a/x")) << t.screen();
    t.type("\x15"
           "cd ..\\..\r");
    t.type("ls readme.txt" + f2);
    EXPECT_TRUE(line_is(t, "vz: ls \"file:///" + drive_path + "/readme.txt\"")) << t.screen();
    // After a blank, the word before it is converted and the cursor returns after the blank.
    t.type("\x15ls readme.txt " + f1);
    EXPECT_TRUE(line_is(t, "vz: ls " + drive_path + "/readme.txt ")) << t.screen();
    // A path that has no absolute form (a drive that does not exist) leaves the line alone.
    t.type("\x15ls Q:x" + f1);
    EXPECT_TRUE(line_is(t, "vz: ls Q:x")) << t.screen();
}

TEST(TermCompletion, DoubleByteNames) {
    // Shift-JIS 0xE0 0x61 starts both names; this terminal draws 0xE0 as "`".
    TermSetup s = in_dir({{"\xe0\x61x1.txt", ""}, {"\xe0\x61x2.txt", ""}, {"\xe0\x61y.txt", ""}});
    s.code_pages = "932,437";
    Terminal t(s);
    t.type("ls \xe0\x61" + tab);
    EXPECT_TRUE(line_is(t, "vz: ls `a")) << t.screen();
    t.type("\x15ls \xe0\x61x" + tab);
    EXPECT_TRUE(line_is(t, "vz: ls `ax")) << t.screen();
    t.type("\x15ls \xe0\x61Y" + tab);
    EXPECT_TRUE(line_is(t, "vz: ls `ay.txt ")) << t.screen();
    // The trail byte of a double-byte character is compared exactly, never without case.
    t.type("\x15ls \xe0\x41" + tab);
    EXPECT_TRUE(line_is(t, "vz: ls `A")) << t.screen();
    EXPECT_TRUE(t.rang());
}

} // namespace
} // namespace vosku_test
