// Batch files of cmd.exe at a terminal: DEL asks before it deletes every file of a directory,
// and PAUSE waits for a key.
#include "tests/term/terminal.h"

#include <filesystem>

namespace vosku_test {
namespace {

namespace fs = std::filesystem;

TermSetup batch_setup() {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.files = {{"d.cmd", "@cd sub\n@del *.*\n@echo del ended\n"},
               {"n.cmd", "@del /n sub\\*.*\n@echo del ended\n"},
               {"p.cmd", "@echo before\n@pause\n@echo after\n"},
               {"sub/a.txt", "a"},
               {"sub/b.txt", "b"}};
    return s;
}

TEST(TermBatch, DelOfEveryFileAsksAndNKeepsThem) {
    Terminal t(batch_setup());
    t.type("d\r");
    ASSERT_TRUE(t.wait_for("Are you sure (Y/N)?")) << t.screen();
    t.send("x\r"); // neither Y nor N: asked again
    ASSERT_TRUE(t.wait_for("(Y/N)? x\nAre you sure (Y/N)?")) << t.screen();
    t.send("N\r");
    ASSERT_TRUE(t.wait_for("del ended")) << t.screen();
    EXPECT_TRUE(t.cursor_rows_are(
        {"vz: d", "Are you sure (Y/N)? x", "Are you sure (Y/N)? N", "del ended", "vz:"}));
    EXPECT_TRUE(fs::exists(fs::path(t.dir()) / "sub/a.txt"));
    EXPECT_TRUE(fs::exists(fs::path(t.dir()) / "sub/b.txt"));

    t.type("d\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: d", "Are you sure (Y/N)?"}));
    t.send("y\r");
    ASSERT_TRUE(t.wait_for("vz: d\nAre you sure (Y/N)? y\ndel ended\nvz:")) << t.screen();
    EXPECT_TRUE(fs::is_empty(fs::path(t.dir()) / "sub"));
}

TEST(TermBatch, DelWithNAsksNothing) {
    Terminal t(batch_setup());
    t.type("n\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: n", "del ended", "vz:"}));
    EXPECT_TRUE(fs::is_empty(fs::path(t.dir()) / "sub"));
}

TEST(TermBatch, PauseWaitsForAKey) {
    Terminal t(batch_setup());
    t.type("p\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: p", "before", "Press any key when ready . . ."}));
    t.type("q");
    EXPECT_TRUE(t.cursor_rows_are({"Press any key when ready . . .", "after", "vz:"}));
    t.type("echo typed\r"); // the key went to PAUSE, not into the next line
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo typed", "typed", "vz:"}));
}

} // namespace
} // namespace vosku_test
