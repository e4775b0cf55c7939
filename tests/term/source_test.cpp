// source at a terminal: a REXX program reads lines with the shell's editor and its recall, and
// Ctrl-C while a command of a script runs ends the script, and halts any REXX program, nested ones
// too.
#include "tests/term/terminal.h"

namespace vosku_test {
namespace {

const std::string up = "\x1b[A";

TEST(TermRexx, VoskuLineinReadsWithTheEditor) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.files = {{"ask.cmd", "/* ask */\n"
                           "do forever\n"
                           "  line = VoskuLinein('name? ')\n"
                           "  if line == '' then leave\n"
                           "  if length(line) > 60 then say 'long' length(line)\n"
                           "  else say 'got [' || line || ']'\n"
                           "end\n"
                           "say 'last' VoskuLinein()\n"
                           "say 'done'\n"}};
    Terminal t(s);
    t.type("rem earlier\r");
    t.type("source ask\r");
    ASSERT_TRUE(t.wait_for("name?")) << t.screen();
    t.type("abx\x7f"
           "c");
    EXPECT_TRUE(t.cursor_rows_are({"name? abc"}));
    t.type("\r");
    EXPECT_TRUE(t.cursor_rows_are({"name? abc", "got [abc]", "name?"}));
    t.type(up); // the line read before is the newest entry of the recall list
    EXPECT_TRUE(t.cursor_rows_are({"name? abc"}));
    t.type(up);
    EXPECT_TRUE(t.cursor_rows_are({"name? source ask"}));
    t.type("\x15"
           "first^\r");
    EXPECT_TRUE(t.cursor_rows_are({"name? first^", "and.."}));
    t.type("second\r");
    EXPECT_TRUE(t.cursor_rows_are({"got [first", "second]", "name?"}));
    t.type(std::string(300, 'y') + "\r"); // cut to the interpreter's 256-byte result buffer
    EXPECT_TRUE(t.cursor_rows_are({"long 256", "name?"}));
    t.type("\r");   // a blank line gives the empty string
    t.type("\x03"); // an aborted line too, after the empty prompt
    EXPECT_TRUE(t.cursor_rows_are({"long 256", "name?", "", "last", "done", "vz:"}));
    t.type(up + up); // the continued line was recorded whole, before the long one
    EXPECT_TRUE(t.cursor_rows_are({"vz: first^Jsecond"}));
}

TEST(TermSource, InterruptEndsTheScript) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.files = {{"slow.cmd", "echo started & sleep 5\n"
                            "echo not reached\n"}};
    Terminal t(s);
    t.type("source slow\r");
    ASSERT_TRUE(t.wait_for("started")) << t.screen();
    t.send("\x03");
    t.type("echo back\r");
    ASSERT_TRUE(t.wait_for("\nback\n")) << t.screen();
    EXPECT_EQ(t.screen().find("not reached"), std::string::npos) << t.screen();
}

TEST(TermSource, InterruptHaltsEveryRexxProgram) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.files = {{"spin.cmd", "/* spin */\n"
                            "say 'spinning' arg(1)\n"
                            "do forever\n"
                            "end\n"}};
    Terminal t(s);
    for (const char* round : {"one", "two"}) {
        t.type(std::string("source spin ") + round + "\r");
        ASSERT_TRUE(t.wait_for(std::string("spinning ") + round)) << t.screen();
        t.send("\x03");
        t.type(std::string("echo after ") + round + "\r");
        ASSERT_TRUE(t.wait_for(std::string("\nafter ") + round + "\n")) << t.screen();
    }
    t.type("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}

// A program started by another's command runs on a thread of its own: Ctrl-C halts it, not only
// the program waiting for it (it spun on), and the caller after it.
TEST(TermSource, InterruptHaltsANestedRexxProgram) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.files = {{"outer.cmd", "/* outer */\n"
                             "'source spin' arg(1)\n"
                             "say 'outer not halted'\n"},
               {"spin.cmd", "/* spin */\n"
                            "say 'spinning' arg(1)\n"
                            "do forever\n"
                            "end\n"}};
    Terminal t(s);
    for (const char* round : {"one", "two"}) {
        t.type(std::string("source outer ") + round + "\r");
        ASSERT_TRUE(t.wait_for(std::string("spinning ") + round)) << t.screen();
        t.send("\x03");
        ASSERT_TRUE(t.wait_for("outer.cmd\", line 2: Program interrupted")) << t.screen();
        t.type(std::string("echo after ") + round + "\r");
        ASSERT_TRUE(t.wait_for(std::string("\nafter ") + round + "\n")) << t.screen();
    }
    EXPECT_NE(t.screen().find("spin.cmd\", line 3: Program interrupted"), std::string::npos)
        << t.screen();
    EXPECT_EQ(t.screen().find("not halted"), std::string::npos) << t.screen();
    t.type("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.screen();
}

// The interpreter's own Ctrl-C handling lasts only while a program runs: after one, Ctrl-C during
// a loop of built-ins still stops the loop (it goes on to its next word when the shell's flag is
// not set).
TEST(TermSource, InterruptStopsBuiltinsAfterARexxProgram) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.files = {{"hello.cmd", "/* hello */\n"
                             "say 'hello from rexx'\n"}};
    Terminal t(s);
    t.type("source hello\r");
    ASSERT_TRUE(t.wait_for("hello from rexx")) << t.screen();
    t.type("foreach -i i 1 2 3 4 5 6 7 8 9\r"
           "echo round $i\r"
           "sleep 3\r"
           "end\r");
    ASSERT_TRUE(t.wait_for("round 1")) << t.screen();
    t.send("\x03");
    ASSERT_TRUE(t.wait_for("Ctrl-C Hit.")) << t.screen();
    EXPECT_EQ(t.screen().find("round 2"), std::string::npos) << t.screen();
}

} // namespace
} // namespace vosku_test
