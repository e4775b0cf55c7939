// The line editor at a terminal: typing, moving, deleting, the mark, continuation lines, abort.
#include "tests/term/terminal.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

namespace vosku_test {
namespace {

const std::string up = "\x1b[A", down = "\x1b[B", right = "\x1b[C", left = "\x1b[D";
const std::string ins = "\x1b[2~", f1 = "\x1bOP";
const std::string ctrl_space(1, '\0');

TermSetup plain() {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    return s;
}

TEST(TermStart, BannerThenDirectoryPrompt) {
    TermSetup s;
    s.args = {"-f"};
    Terminal t(s);
    ASSERT_TRUE(t.wait_for("- Vosku -")) << t.screen();
    ASSERT_TRUE(t.wait_for("Static linked version 1.62")) << t.screen();
    std::string prompt = "C:" + t.dir() + ">";
    EXPECT_TRUE(t.cursor_rows_are({prompt}));
    EXPECT_TRUE(t.cursor_is(static_cast<int>(prompt.size())));
}

TEST(TermEditing, MovingAndDeleting) {
    Terminal t(plain());
    t.type("echo hello world");
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo hello world"}));
    t.type("\x01"); // Ctrl-A
    EXPECT_TRUE(t.cursor_is(4));
    t.type("\x1b"
           "f"); // Alt-F
    EXPECT_TRUE(t.cursor_is(9));
    t.type("\x04"); // Ctrl-D deletes under the cursor
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo ello world"}));
    t.type("\x05\x02\x02\x0b"); // Ctrl-E, Ctrl-B twice, Ctrl-K
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo ello wor"}));
    t.type("\x1b"
           "b"); // Alt-B
    EXPECT_TRUE(t.cursor_is(14));
    t.type("\x06\x06\x14"); // Ctrl-F twice, Ctrl-T exchanges "o" and "r"
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo ello wro"}));
    EXPECT_TRUE(t.cursor_is(17));
    t.type("\x7f\x7f"); // Backspace
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo ello w"}));
    t.type("\x01" + right + right + "\x7f");
    EXPECT_TRUE(t.cursor_rows_are({"vz: eho ello w"}));
    EXPECT_TRUE(t.cursor_is(5));
}

TEST(TermEditing, InsertAndOverwrite) {
    Terminal t(plain());
    t.type("abcd" + left + left + left);
    t.type(ins + "XY");
    EXPECT_TRUE(t.cursor_rows_are({"vz: aXYd"}));
    t.type(ins + "Z");
    EXPECT_TRUE(t.cursor_rows_are({"vz: aXYZd"}));
    EXPECT_TRUE(t.cursor_is(8));
}

TEST(TermEditing, DoubleByteCharactersMoveAndDeleteWhole) {
    TermSetup s = plain();
    s.code_pages = "932,437";
    Terminal t(s);
    // Shift-JIS 0xE0 0x41 and 0xE9 0xA1; this 8-bit terminal draws each byte as one cell with the
    // top bit dropped ("`A", "i!").
    t.type("a\xe0\x41"
           "b\xe9\xa1");
    EXPECT_TRUE(t.cursor_rows_are({"vz: a`Abi!"}));
    EXPECT_TRUE(t.cursor_is(10));
    t.type(left);
    EXPECT_TRUE(t.cursor_is(8));
    t.type(left + left);
    EXPECT_TRUE(t.cursor_is(5));
    t.type("\x04"); // Ctrl-D removes both bytes
    EXPECT_TRUE(t.cursor_rows_are({"vz: abi!"}));
    t.type("\x05\x7f"); // Backspace at the end removes the last character whole
    EXPECT_TRUE(t.cursor_rows_are({"vz: ab"}));
    EXPECT_TRUE(t.cursor_is(6));
    t.type(left + ins + "\xe0\x41");
    EXPECT_TRUE(t.cursor_rows_are({"vz: a`A"}));
}

TEST(TermEditing, QuotedControlCharacter) {
    Terminal t(plain());
    t.type("x\x16\x01y"); // Ctrl-V Ctrl-A
    EXPECT_TRUE(t.cursor_rows_are({"vz: x^Ay"}));
    EXPECT_TRUE(t.cursor_is(8));
    t.type(left + left);
    EXPECT_TRUE(t.cursor_is(5));
}

TEST(TermEditing, MarkIsHighlighted) {
    Terminal t(plain());
    t.type("abc\x02" + ctrl_space); // Ctrl-B, Ctrl-Space on the "c"
    ASSERT_TRUE(t.cursor_rows_are({"vz: abc"}));
    int row = t.cursor_row();
    EXPECT_TRUE(t.background_is(row, 6, 5));
    EXPECT_TRUE(t.background_is(row, 5, -1));
    t.type("\x02" + ctrl_space); // the mark moves to the "b"
    EXPECT_TRUE(t.background_is(row, 5, 5));
    EXPECT_TRUE(t.background_is(row, 6, 5, false)); // drawn again after the end sequence "\e[40m"
}

TEST(TermEditing, MarkColourFromTheVariable) {
    TermSetup s = plain();
    s.env.push_back("VOSKUMARKCOLOR=42/49");
    Terminal t(s);
    t.type("ab" + ctrl_space);
    ASSERT_TRUE(t.cursor_rows_are({"vz: ab"}));
    EXPECT_TRUE(t.background_is(t.cursor_row(), 6, 2));
}

TEST(TermLines, ContinuationBlankLineAndAbort) {
    Terminal t(plain());
    t.type("rem a^\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem a^", ">"}));
    t.type("b\r");
    EXPECT_TRUE(t.cursor_rows_are({">b", "vz:"}));
    t.type(up);
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem a^Jb"}));
    t.type("\x15   \r"); // Ctrl-U, blanks, Enter: a fresh prompt and nothing else
    EXPECT_TRUE(t.cursor_rows_are({"vz:", "vz:"}));
    t.type("half typed\x03");
    EXPECT_TRUE(t.cursor_rows_are({"vz: half typed^C", "vz:"}));
}

TEST(TermLines, CtrlDOnAnEmptyLine) {
    {
        Terminal t(plain());
        t.type("\x04");
        EXPECT_TRUE(t.cursor_rows_are({"vz:"}));
        EXPECT_TRUE(t.cursor_is(4));
    }
    TermSetup s = plain();
    s.args.push_back("--ctrl_d_eof");
    Terminal t(s);
    t.type("\x04");
    EXPECT_TRUE(t.wait_for("Good bye!")) << t.screen();
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TermLines, ExitRunsAtexit) {
    TermSetup s = plain();
    s.env.push_back("ATEXIT=echo farewell");
    Terminal t(s);
    t.type("exit\r");
    EXPECT_TRUE(t.wait_for("farewell")) << t.screen();
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(t.screen().find("Good bye!"), std::string::npos);
}

TEST(TermLines, KeynameInsertsTheNameOfTheNextKey) {
    Terminal t(plain());
    t.type("\x1bn" + f1); // Alt-N, F1
    EXPECT_TRUE(t.cursor_rows_are({"vz: F1"}));
    t.type(" \x1bn\x08"); // the name of a shared code is its first name
    EXPECT_TRUE(t.cursor_rows_are({"vz: F1 BACKSPACE"}));
}

} // namespace
} // namespace vosku_test

namespace vosku_test {
namespace {

TEST(TermLines, ForeachReadsItsBodyAtItsOwnPrompt) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    Terminal t(s);
    t.type("foreach x one two\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: foreach x one two", "?"}));
    EXPECT_TRUE(t.cursor_is(2));
    t.type("echo [$x]\r");
    EXPECT_TRUE(t.cursor_rows_are({"? echo [$x]", "?"}));
    t.type("end\r");
    EXPECT_TRUE(t.cursor_rows_are({"? end", "[one]", "[two]", "vz:"}));
}

} // namespace
} // namespace vosku_test

namespace vosku_test {
namespace {

TEST(TermEditing, LineLongerThanTheScreen) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    Terminal t(s);
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += static_cast<char>('a' + i % 26);
    t.type(text);
    ASSERT_TRUE(t.cursor_rows_are({"vz: " + text.substr(0, 76), text.substr(76)}));
    int last = t.cursor_row();
    EXPECT_TRUE(t.cursor_is(24));
    t.type("\x01"); // Ctrl-A: back over the row boundary
    EXPECT_TRUE(t.cursor_at(last - 1, 4));
    t.type("\x1b[C\x04"); // Right, Ctrl-D: the tail moves left across the boundary
    std::string rest = text.substr(0, 1) + text.substr(2);
    EXPECT_TRUE(t.rows_are(last - 1, {"vz: " + rest.substr(0, 76), rest.substr(76)}));
    t.type("\x05\x7f\x7f"); // Ctrl-E, two Backspaces
    EXPECT_TRUE(t.rows_are(last - 1, {"vz: " + rest.substr(0, 76), rest.substr(76, 21)}));
    EXPECT_TRUE(t.cursor_is(21));
    t.type("\x01\x0b"); // Ctrl-A, Ctrl-K clears both rows
    EXPECT_TRUE(t.rows_are(last - 1, {"vz:", ""}));
    EXPECT_TRUE(t.cursor_is(4));
}

} // namespace
} // namespace vosku_test

namespace vosku_test {
namespace {

// A line of blanks runs nothing and sets the status to 0 (the prompt showed the one before).
TEST(TermLines, BlankLineSetsTheStatusToZero) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=[$R] "};
    Terminal t(s);
    t.type("bind vi\r");
    EXPECT_TRUE(t.cursor_rows_are({"[0] bind vi", "vi: Invalid keys-set name.", "[1]"}));
    t.type("   \r");
    EXPECT_TRUE(t.cursor_rows_are({"[1]", "[0]"}));
}

TEST(TermLines, ExitValueAndCmdLikeLineEnds) {
    TermSetup s;
    s.args = {"-f", "-q", "--printexitvalue", "--cmdlike_crlf"};
    s.env = {"VOSKUPROMPT=vz: "};
    Terminal t(s);
    t.type("bind vi\r");
    EXPECT_TRUE(
        t.cursor_rows_are({"vz: bind vi", "vi: Invalid keys-set name.", "", "Exit 1", "vz:"}));
    t.type("rem\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem", "", "vz:"}));
}

} // namespace
} // namespace vosku_test

namespace vosku_test {
namespace {

TEST(TermMode, RawOnlyWhileAKeyIsAwaited) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    {
        Terminal t(s);
        t.type("stty -a\r"); // a program run from the shell sees the user's mode
        ASSERT_TRUE(t.wait_for("icanon")) << t.screen();
        EXPECT_EQ(t.screen().find("-icanon"), std::string::npos) << t.screen();
        EXPECT_EQ(t.screen().find("-echo "), std::string::npos) << t.screen();
        t.type("abc");
        EXPECT_FALSE(t.in_line_mode());
        t.send_signal(SIGTERM); // ended by a signal while editing: the mode comes back
        EXPECT_NE(t.wait_exit(), -1);
        EXPECT_TRUE(t.in_line_mode());
    }
    Terminal t(s);
    // A program that leaves the terminal non-blocking does not end the shell.
    t.type(std::string("\"") + VOSKU_TEST_SET_NONBLOCKING + "\"\r");
    ASSERT_TRUE(t.wait_for("standard input left non-blocking")) << t.screen();
    t.type("rem still here\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem still here", "vz:"}));
    t.type("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(t.in_line_mode());
}

// Every signal whose default action ends the shell ends it the way that signal does, with the
// terminal back in the user's mode; an interrupt before the first line only sets the flag.
TEST(TermMode, FatalSignalsGiveTheTerminalBack) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    {
        Terminal t(s);
        ASSERT_TRUE(t.wait_for("vz:")) << t.screen();
        t.send_signal(SIGINT);
        t.type("echo still here\r");
        EXPECT_TRUE(t.cursor_rows_are({"vz: echo still here", "still here", "vz:"}));
    }
    for (int signal_number : {SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGRTMIN + 1}) {
        SCOPED_TRACE(signal_number);
        Terminal t(s);
        t.type("abc");
        ASSERT_FALSE(t.in_line_mode());
        t.send_signal(signal_number);
        EXPECT_EQ(t.wait_exit(), 128 + signal_number);
        EXPECT_TRUE(t.in_line_mode());
    }
}

} // namespace
} // namespace vosku_test

namespace vosku_test {
namespace {

// The cursor query puts the terminal into a mode of its own: a signal that ends the shell while
// the query waits for an answer that never comes gives the terminal back all the same.
TEST(TermMode, SignalDuringACursorQueryGivesTheTerminalBack) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.answers = false;
    s.wait_ready = false; // the signal comes while the first query waits
    for (int signal_number : {SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(signal_number);
        Terminal t(s);
        ASSERT_TRUE(t.wait_for_query(0)) << t.screen();
        t.send_signal(signal_number);
        EXPECT_EQ(t.wait_exit(), 128 + signal_number);
        EXPECT_TRUE(t.in_line_mode());
    }
}

// SIGTERM and closing the window end the session as end of input does: ATEXIT keeps the
// history, and the shell ends as the signal ends it. After a hangup what ATEXIT writes goes
// nowhere, without failing.
TEST(TermSession, TerminatingSignalsRunAtexit) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: ", "ATEXIT=echo going && history >> hist.txt"};
    for (bool hang_up : {false, true}) {
        SCOPED_TRACE(hang_up ? "hangup" : "SIGTERM");
        Terminal t(s);
        t.type("rem one\r");
        t.type("rem two\r");
        ASSERT_TRUE(t.cursor_rows_are({"vz: rem two", "vz:"}));
        t.type("abc");
        if (hang_up)
            t.hang_up();
        else
            t.send_signal(SIGTERM);
        EXPECT_EQ(t.wait_exit(), 128 + (hang_up ? SIGHUP : SIGTERM));
        std::ifstream in(t.dir() + "/hist.txt");
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(),
                  "   1 : rem one\n   2 : rem two\n   3 : echo going && history >> hist.txt\n");
        if (!hang_up) {
            EXPECT_TRUE(t.in_line_mode());
        }
    }
}

// A loop whose body was being typed when SIGTERM came does not run: the session ends.
TEST(TermSession, TerminatingSignalDropsALoopBeingTyped) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: ", "VOSKUPROMPT2=body: "};
    Terminal t(s);
    t.type("foreach i a b\r");
    t.type("echo $i >> ran.txt\r");
    ASSERT_TRUE(t.wait_for("body:")) << t.screen();
    t.send_signal(SIGTERM);
    EXPECT_EQ(t.wait_exit(), 128 + SIGTERM);
    EXPECT_FALSE(std::ifstream(t.dir() + "/ran.txt").good());
}

// A second SIGTERM while ATEXIT runs ends the shell at once.
TEST(TermSession, SecondSignalDuringAtexitEndsAtOnce) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: ", "ATEXIT=echo ending && sleep 4 && history >> hist.txt"};
    Terminal t(s);
    t.type("rem one\r");
    t.send_signal(SIGTERM);
    ASSERT_TRUE(t.wait_for("ending")) << t.screen();
    const auto start = std::chrono::steady_clock::now();
    t.send_signal(SIGTERM);
    EXPECT_EQ(t.wait_exit(), 128 + SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(std::ifstream(t.dir() + "/hist.txt").good());
    EXPECT_TRUE(t.in_line_mode());
}

} // namespace
} // namespace vosku_test
