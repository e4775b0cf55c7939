// The terminal's key sequences as the editor sees them, named by keyname (Alt-N).
#include "tests/term/terminal.h"

#include <fstream>
#include <iterator>
#include <string>

namespace vosku_test {
namespace {

struct KeyCase {
    const char* typed;
    const char* shown; // what keyname inserts, then the bytes that followed as plain keys
};

TEST(TermKeyboard, SequencesBecomeExtendedKeys) {
    const KeyCase cases[] = {
        {"\x1b[A", "UP"},
        {"\x1bOB", "DOWN"},
        {"\x1b[1;5C", "CTRL_RIGHT"},
        {"\x1b[1;3D", "ALT_LEFT"},
        {"\x1b[1;2A", "UP"}, // Shift-Up has no name of its own
        {"\x1b[H", "HOME"},
        {"\x1b[4~", "END"},
        {"\x1b[1;5F", "CTRL_END"},
        {"\x1b[2~", "INS"},
        {"\x1b[2;2~", "SHIFT_INS"},
        {"\x1b[3;5~", "CTRL_DEL"},
        {"\x1b[5~", "PAGEUP"},
        {"\x1b[6;5~", "CTRL_PAGEDOWN"},
        {"\x1bOQ", "F2"},
        {"\x1b[1;2P", "SHIFT_F1"},
        {"\x1b[15;3~", "ALT_F5"},
        {"\x1b[21;5~", "CTRL_F10"},
        {"\x1b[24~", "F12"},
        {"\x1b[[C", "F3"},
        {"\x1b[Z", "BACKTAB"},
        {"\x1b[27;5;9~", "CTRL_TAB"},
        {"\x1b[9;5u", "CTRL_TAB"},
        {"\x1b[27;3;9~", "ALT_TAB"},
        {"\x1bx", "ALT_X"},
        {"\x1bQ", "ALT_Q"},
        {"\x1b"
         "7",
         "ALT_7"},
        {"\x1b\x7f", "ALT_BACKSPACE"},
        {"\x1b\r", "ALT_RETURN"},
        {"\x1b\t", "ALT_TAB"},
        {"\x1b ", "ALT_SPACE"},
        {"\x1b", "ESCAPE"},
        {"\x7f", "BACKSPACE"},
        {"", "CTRL_SPACE"},         // typed as a NUL byte
        {"\x1b[99~", "ESCAPE[99~"}, // unknown: byte by byte
        {"\x1b[1;5Q", "CTRL_F2"},
        {"\x1b[1;5R", "CTRL_F3"},
        {"\x1b[12;40R\x1bOP", "F1"}, // a late cursor position report is no key
    };
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    Terminal t(s);
    for (const KeyCase& c : cases) {
        std::string typed = c.typed[0] ? c.typed : std::string(1, 0);
        t.type("\x1bn" + typed);
        EXPECT_TRUE(t.cursor_rows_are({std::string("vz: ") + c.shown})) << "typed " << c.shown;
        t.type("\x15"); // Ctrl-U
    }
}

} // namespace
} // namespace vosku_test

namespace vosku_test {
namespace {

// A line typed while a program runs reaches the terminal in its normal mode, which turns Enter
// into a line feed; the editor takes that line feed as Enter, so the typed-ahead line runs.
TEST(TermKeyboard, LineTypedWhileAProgramRunsIsRunAfterIt) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=$$ "};
    Terminal t(s);
    t.type("sleep 2\r");
    ASSERT_TRUE(t.wait_line_mode()) << t.screen(); // sleep runs
    t.send("echo typed ahead\r");
    EXPECT_TRUE(t.wait_for("\ntyped ahead\n")) << t.screen();
    EXPECT_TRUE(t.cursor_rows_are({"typed ahead", "$"}));
}

} // namespace
} // namespace vosku_test

namespace vosku_test {
namespace {

// Keys typed in one burst arrive while the editor waits for the terminal's answer about the
// cursor: every one of them is kept, in order, however many there are.
TEST(TermKeyboard, EveryByteOfABurstIsKept) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=$$ "};
    Terminal t(s);
    // A short line, then a long one, then a paste of some kilobytes of lines.
    std::string burst = "echo first>>log\r"
                        "echo " +
                        std::string(100, 'x') + ">>log\r";
    std::string expected = "first\n" + std::string(100, 'x') + "\n";
    for (int i = 10; i < 50; ++i) {
        std::string text =
            std::to_string(i) + " " + std::string(90, static_cast<char>('a' + i % 26));
        burst += "echo " + text + ">>log\r";
        expected += text + "\n";
    }
    burst += "echo done\r";
    t.type(burst);
    EXPECT_TRUE(t.wait_for("\ndone\n")) << t.screen();
    std::ifstream log(t.dir() + "/log", std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, expected);
}

} // namespace
} // namespace vosku_test
