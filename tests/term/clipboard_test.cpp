// The clipboard commands at a terminal with no desktop clipboard tool: copy, cut and kill_line
// put text on the clipboard kept by the shell, paste inserts it and paste_test shows it.
#include "tests/term/terminal.h"

#include <fstream>
#include <sstream>

namespace vosku_test {
namespace {

const std::string ctrl_space(1, '\0');
const std::string mark = ctrl_space, copy = "\x1bw", cut = "\x17", paste = "\x19",
                  paste_test = "\x1by", home = "\x01", end = "\x05", kill_line = "\x0b",
                  kill_whole = "\x15", quote = "\x16", right = "\x1b[C", left = "\x1b[D";
const std::string four_right = right + right + right + right;

TermSetup plain() {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    return s;
}

TEST(TermClipboard, CopyCutAndKillLineThenPaste) {
    Terminal t(plain());
    struct Step {
        const char* what;
        std::string keys;
        std::string row;
        int column;
    } steps[] = {
        {"copy from the mark to the cursor",
         "echo hello" + home + mark + four_right + copy + end + paste, "vz: echo helloecho", 18},
        {"cut removes the region", home + four_right + cut, "vz:  helloecho", 4},
        {"what was cut is pasted", end + paste, "vz:  helloechoecho", 18},
        {"mark and cursor together copy nothing", kill_whole + "abc" + mark + copy + paste,
         "vz: abcecho", 11},
        {"a new line has its mark at the start", kill_whole + "xy" + copy + " " + paste,
         "vz: xy xy", 9},
        {"a region before the mark",
         kill_whole + "one two" + mark + home + copy + end + " " + paste, "vz: one two one two",
         19},
        {"kill_line copies what it removes",
         kill_whole + "rem one two" + home + right + right + right + kill_line + end + paste,
         "vz: rem one two", 15},
        {"kill_line at the end changes nothing", end + kill_line + " " + paste,
         "vz: rem one two  one two", 24},
        {"the region is cut wherever the mark stands",
         kill_whole + "ab cd" + left + left + mark + home + right + cut, "vz: acd", 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        t.type(s.keys);
        EXPECT_TRUE(t.cursor_rows_are({s.row}));
        EXPECT_TRUE(t.cursor_is(s.column));
    }
}

TEST(TermClipboard, ControlBytesTravelAsThemselves) {
    Terminal t(plain());
    // "a", CR, LF, "b" typed with quoted_insert, copied with the mark at the start of the line.
    t.type("a" + quote + "\r" + quote + "\n" + "b" + copy + kill_whole);
    t.type("echo " + paste);
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo a^M^Jb"}));
    t.type(paste_test); // two lines under the edit line, then the prompt and line again
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo a^M^Jb", "a", "b", "vz: echo a^M^Jb"}));
    EXPECT_TRUE(t.cursor_is(15));
    t.type(left + left + left + paste_test); // the cursor is kept where it was
    EXPECT_TRUE(t.cursor_rows_are({"b", "vz: echo a^M^Jb"}));
    EXPECT_TRUE(t.cursor_is(10));
    t.type(kill_whole + "echo " + paste + " > out.txt\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo a^M^Jb > out.txt", "vz:"}));
    std::ifstream file(t.dir() + "/out.txt", std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_EQ(content.str().substr(0, 4), "a\r\nb") << content.str();
}

TEST(TermClipboard, PasteTestShowsOtherControlBytesAsLetters) {
    Terminal t(plain());
    // A tab and a lone line feed are shown as ^I and ^J; the paste_test line is cleared.
    t.type("p" + quote + "\t" + "q" + quote + "\n" + "r" + copy + kill_whole + "x" + paste_test);
    EXPECT_TRUE(t.cursor_rows_are({"vz: x", "p^Iq^Jr", "vz: x"}));
    EXPECT_TRUE(t.cursor_is(5));
}

TEST(TermClipboard, EmptyClipboardPastesNothing) {
    Terminal t(plain());
    t.type("abc" + paste + paste_test);
    EXPECT_TRUE(t.cursor_rows_are({"vz: abc"}));
    EXPECT_TRUE(t.cursor_is(7));
}

} // namespace
} // namespace vosku_test
