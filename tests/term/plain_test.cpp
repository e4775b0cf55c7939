// Terminals that take no escape sequences (TERM dumb, emacs, cons25, or no TERM): the shell
// writes text alone and lets the terminal read the line in its own mode.
#include "tests/term/terminal.h"

namespace vosku_test {
namespace {

class TermPlain : public ::testing::TestWithParam<const char*> {};

TermSetup plain_setup(const char* term) {
    TermSetup s;
    s.args = {"-f"}; // with the banner
    s.env = {term, "VOSKUPROMPT=$I$p$g"};
    s.line_mode = true;
    return s;
}

// No clearing, no title bar, no cursor-position query, no erasing per key: the banner, the
// prompt and the line as typed (echoed by the terminal) are plain text.
TEST_P(TermPlain, NoSequencesAndTheLineIsReadPlainly) {
    Terminal t(plain_setup(GetParam()));
    ASSERT_TRUE(t.wait_for("- Vosku -")) << t.screen();
    ASSERT_TRUE(t.wait_for(">")) << t.screen();
    t.type("echo one^\r");
    ASSERT_TRUE(t.wait_for("\n>")) << t.screen();
    t.type("two\r");
    ASSERT_TRUE(t.wait_for("one\ntwo\n")) << t.screen();
    // The line's end is the terminal's echo: no blank line before the output.
    EXPECT_NE(t.screen().find("echo one^\n>two\none\ntwo\n"), std::string::npos) << t.screen();
    t.type("exit 4\r");
    EXPECT_EQ(t.wait_exit(), 4);
    EXPECT_EQ(t.received().find('\x1b'), std::string::npos) << t.received();
    EXPECT_TRUE(t.in_line_mode());
}

INSTANTIATE_TEST_SUITE_P(Terms, TermPlain,
                         ::testing::Values("TERM=dumb", "TERM=emacs", "TERM=cons25", "-TERM"));

// Ctrl-C while the terminal reads the line drops it and shows a new prompt.
TEST(TermPlainInterrupt, CtrlCAtThePromptGivesANewPrompt) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"TERM=dumb", "VOSKUPROMPT=$$ "};
    s.line_mode = true;
    Terminal t(s);
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    // The terminal holds the line until its end: the rest is sent as it comes.
    t.type("echo dropped");
    t.send("\x03");
    ASSERT_TRUE(t.wait_for("^C\n$")) << t.screen();
    t.send("echo kept\r");
    ASSERT_TRUE(t.wait_for("\nkept\n")) << t.screen();
    EXPECT_EQ(t.screen().find("dropped\n"), std::string::npos) << t.screen();
    t.send("\x04");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace
} // namespace vosku_test
