// A window that changes size while a line is edited: the prompt and the line are drawn again at
// the new width, in place, and editing goes on at that width.
#include "tests/term/terminal.h"

namespace vosku_test {
namespace {

std::string letters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

TEST(TermResize, LineIsDrawnAgainAtTheNewWidth) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    Terminal t(s);
    t.type("echo one\r");
    std::string text = letters(70);
    t.type(text);
    ASSERT_TRUE(t.cursor_rows_are({"one", "vz: " + text}));
    int row = t.cursor_row();

    t.resize(25, 60); // narrower: the line wraps at column 60
    EXPECT_TRUE(t.rows_are(row - 1, {"one", "vz: " + text.substr(0, 56), text.substr(56)}));
    EXPECT_TRUE(t.cursor_is(14));

    // Narrower again from two rows: the cursor's column alone cannot tell whether the terminal
    // kept its rows or wrapped them again; the shell goes by what this terminal did before.
    t.resize(25, 40);
    EXPECT_TRUE(t.rows_are(row - 1, {"one", "vz: " + text.substr(0, 36), text.substr(36)}));
    EXPECT_TRUE(t.cursor_is(34));

    t.resize(25, 100); // wider: one row again, and editing goes on at the new width
    EXPECT_TRUE(t.rows_are(row - 1, {"one", "vz: " + text, ""}));
    t.type("\x01\x06XY\x05"); // Ctrl-A, Ctrl-F, XY, Ctrl-E
    std::string edited = text.substr(0, 1) + "XY" + text.substr(1);
    EXPECT_TRUE(t.rows_are(row, {"vz: " + edited}));
    EXPECT_TRUE(t.cursor_is(76));
    t.type(" " + letters(30));
    edited += " " + letters(30);
    EXPECT_TRUE(t.rows_are(row, {"vz: " + edited.substr(0, 96), edited.substr(96)}));
}

} // namespace
} // namespace vosku_test
