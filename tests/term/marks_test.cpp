// The marks for terminals that follow the shell: OSC 7 with the directory after each change,
// OSC 133 around prompts, command lines and output, with the status at the end.
#include "tests/term/terminal.h"

#include <unistd.h>

namespace vosku_test {
namespace {

TermSetup marks_setup() {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=$$ "};
    return s;
}

std::string host_name() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

TEST(TermMarks, DirectoryPromptCommandOutputAndStatus) {
    Terminal t(marks_setup());
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    const std::string url = "\x1b]7;file://" + host_name() + t.dir() + "\x07";
    EXPECT_NE(t.received().find("\x1b]133;A\x07" + url + "$ \x1b]133;B\x07"), std::string::npos)
        << t.received();
    t.type("md sub\r");
    t.type("sh -c \"exit 3\"\r");
    ASSERT_TRUE(t.wait_for("exit 3\"\n$\n")) << t.screen();
    EXPECT_NE(t.received().find("\x1b]133;C\x07"), std::string::npos) << t.received();
    EXPECT_NE(t.received().find("\x1b]133;D;3\x07"), std::string::npos) << t.received();
    // The directory is named again only once it changed, its bytes outside a URL's as %XX.
    EXPECT_EQ(t.received().find(url), t.received().rfind(url)) << t.received();
    t.type("md \"a b\" ; cd \"a b\"\r");
    EXPECT_TRUE(t.wait_for("cd \"a b\"\n$\n")) << t.screen();
    const std::string moved = "\x1b]7;file://" + host_name() + t.dir() + "/a%20b\x07";
    EXPECT_NE(t.received().find(moved), std::string::npos) << t.received();
    t.type("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TermMarks, VariableTurnsThemOff) {
    TermSetup s = marks_setup();
    s.env.push_back("VOSKU_SHELL_INTEGRATION=0");
    Terminal t(s);
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("sh -c \"exit 3\"\r");
    ASSERT_TRUE(t.wait_for("exit 3\"\n$\n")) << t.screen();
    EXPECT_EQ(t.received().find("\x1b]133;"), std::string::npos) << t.received();
    EXPECT_EQ(t.received().find("\x1b]7;"), std::string::npos) << t.received();
    t.type("exit\r");
    EXPECT_EQ(t.wait_exit(), 0);
}

} // namespace
} // namespace vosku_test
