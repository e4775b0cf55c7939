// The shell in a terminal session started the way `make run` starts it: a job-control shell
// runs a job whose first process (make) runs vosku.
#include "tests/term/terminal.h"

#include <csignal>

namespace vosku_test {
namespace {

TermSetup under_a_job() {
    TermSetup s;
    s.parent = {VOSKU_TEST_JOB_PARENT};
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=$$ "};
    return s;
}

// Ctrl-Z and Ctrl-C go to the line's group: they reach the program the shell runs, never the job
// that started the shell, which neither stops nor ends.
TEST(TermSession, CtrlZAndCtrlCReachTheProgramNotTheParent) {
    Terminal t(under_a_job());
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("sh -c \"echo waiting; read line; echo read $line\"\r");
    ASSERT_TRUE(t.wait_for("\nwaiting\n")) << t.screen();
    t.send("\x1a"); // Ctrl-Z: the program stops, the shell reads the next line
    ASSERT_TRUE(t.wait_for("Stopped")) << t.screen();
    t.type("fg\r");
    ASSERT_TRUE(t.wait_foreground("sh")) << t.screen();
    t.send("more\r");
    EXPECT_TRUE(t.wait_for("\nread more\n")) << t.screen();
    EXPECT_TRUE(t.cursor_rows_are({"read more", "$"})) << t.screen();

    t.type("sh -c \"echo waiting again; read line\"\r");
    ASSERT_TRUE(t.wait_for("\nwaiting again\n")) << t.screen();
    t.send("\x03"); // Ctrl-C ends the program; the prompt starts on a line of its own
    EXPECT_TRUE(t.cursor_rows_are({"waiting again", "^C", "$"})) << t.screen();
    t.type("echo still here\r");
    EXPECT_TRUE(t.wait_for("\nstill here\n")) << t.screen();

    EXPECT_EQ(t.screen().find("job "), std::string::npos) << t.screen();
    t.type("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(t.wait_for("job ended: 0")) << t.screen();
    EXPECT_TRUE(t.in_line_mode());
}

// When the terminal is taken from the shell (its parent shell took it back), the shell ends at
// the next key instead of reading in the background; the terminal is left in its normal mode.
TEST(TermSession, ShellEndsWhenItsTerminalIsTaken) {
    Terminal t(under_a_job());
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.send_signal(SIGUSR1);
    ASSERT_TRUE(t.wait_for("shell took the terminal")) << t.screen();
    t.send("x");
    EXPECT_EQ(t.wait_exit(), 0) << t.screen();
    EXPECT_TRUE(t.wait_for("job ended: 0")) << t.screen();
    EXPECT_TRUE(t.in_line_mode());
}

// A program that took the terminal for a group of its own and ended without giving it back
// leaves it to nobody: the shell takes it back and reads on.
TEST(TermSession, TerminalLeftByAProgramComesBack) {
    Terminal t(under_a_job());
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type(std::string(VOSKU_TEST_LEAVE_TERMINAL) + "\r");
    ASSERT_TRUE(t.wait_for("\nterminal taken\n")) << t.screen();
    t.type("echo back\r");
    EXPECT_TRUE(t.wait_for("\nback\n")) << t.screen();
    EXPECT_EQ(t.screen().find("job "), std::string::npos) << t.screen();
}

} // namespace
} // namespace vosku_test

namespace vosku_test {
namespace {

// A program that a signal ended is named by the signal, as other shells do, whether cmd.exe
// became the program or waited for it in a pipeline; the status is 128 + the signal.
TEST(TermSignals, AProgramEndedByASignalIsNamed) {
    TermSetup s;
    s.args = {"-f", "-q", "--printexitvalue"};
    s.env = {"VOSKUPROMPT=$$ "};
    Terminal t(s);
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("sh -c \"kill -TERM $$\"\r");
    EXPECT_TRUE(t.wait_for("\nTerminated\nExit 143\n")) << t.screen();
    t.type("cat nul | sh -c \"kill -KILL $$\"\r");
    EXPECT_TRUE(t.wait_for("\nKilled\nExit 137\n")) << t.screen();
    t.type("sh -c \"exit 139\"\r");
    EXPECT_TRUE(t.wait_for("\nExit 139\n")) << t.screen();
    EXPECT_EQ(t.screen().find("Segmentation"), std::string::npos) << t.screen();
    t.type("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace
} // namespace vosku_test
