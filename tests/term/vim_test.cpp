// Real vim with the shell as its 'shell': vim wraps its filter commands in a group,
// "(cmd) > tmp 2>&1" and "(cmd) < in > out 2>&1", which cmd.exe runs.
#include "tests/term/terminal.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace vosku_test {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// vim without any user's settings, its 'shell' the built shell, started from the shell's prompt.
TermSetup vim_setup() {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: ", std::string("SHELL=") + VOSKU_TEST_VOSKU};
    s.files = {{"t.txt", "cherry\napple\nbanana\n"}};
    return s;
}

void start_vim(Terminal& t) {
    t.type("vim -u NONE -i NONE -N --noplugin -n t.txt\r");
    ASSERT_TRUE(t.wait_for("t.txt")) << t.screen();
}

TEST(TermVim, FilterSortsTheBuffer) {
    if (!fs::exists("/usr/bin/vim")) GTEST_SKIP() << "vim is not installed (make deps)";
    Terminal t(vim_setup());
    start_vim(t);
    t.type(":%!sort\r");
    ASSERT_TRUE(t.wait_for("apple\nbanana\ncherry\n~")) << t.screen();
    t.type(":w\r");
    ASSERT_TRUE(t.wait_for("written")) << t.screen();
    t.type(":q\r");
    ASSERT_TRUE(t.wait_for("vz:")) << t.screen();
    EXPECT_EQ(read_file(fs::path(t.dir()) / "t.txt"), "apple\nbanana\ncherry\n");
}

TEST(TermVim, ReadingACommandAddsItsLine) {
    if (!fs::exists("/usr/bin/vim")) GTEST_SKIP() << "vim is not installed (make deps)";
    Terminal t(vim_setup());
    start_vim(t);
    t.type(":r !date -u -d @0 +\\%Y\r");
    ASSERT_TRUE(t.wait_for("1970")) << t.screen();
    t.type(":call setline(5, system('echo hi')[:-2])\r:w\r");
    ASSERT_TRUE(t.wait_for("written")) << t.screen();
    t.type(":q\r");
    ASSERT_TRUE(t.wait_for("vz:")) << t.screen();
    EXPECT_EQ(read_file(fs::path(t.dir()) / "t.txt"), "cherry\n1970\napple\nbanana\nhi\n");
}

} // namespace
} // namespace vosku_test
