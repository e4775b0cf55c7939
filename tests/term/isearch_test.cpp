// Incremental search of earlier lines at a terminal: Ctrl-R towards older lines, Ctrl-S towards
// newer ones, the prompt drawn over the line, and the key that ends the search.
#include "tests/term/terminal.h"

#include <memory>

namespace vosku_test {
namespace {

const std::string ctrl_r = "\x12", ctrl_s = "\x13", ctrl_g = "\x07";
const std::string left = "\x1b[D", f4 = "\x1bOS";

// A shell whose recall list holds, newest first: rem make clean, rem ls -l, rem make all.
struct TermIsearch : ::testing::Test {
    TermIsearch() {
        TermSetup s;
        s.args = {"-f", "-q"};
        s.env = {"VOSKUPROMPT=vz: "};
        t = std::make_unique<Terminal>(s);
        for (const char* line : {"rem make all", "rem ls -l", "rem make clean"})
            t->type(std::string(line) + "\r");
    }
    std::unique_ptr<Terminal> t;
};

TEST_F(TermIsearch, BackwardRepeatWrapThenEnterLeavesTheLineWaiting) {
    t->type(ctrl_r);
    EXPECT_TRUE(t->cursor_rows_are({"vz: (reverse-i-search)`':"}));
    t->type("m");
    EXPECT_TRUE(t->cursor_rows_are({"vz: (reverse-i-search)`m':rem make clean"}));
    t->type("a"); // the match still holds the longer text: it stays
    EXPECT_TRUE(t->cursor_rows_are({"vz: (reverse-i-search)`ma':rem make clean"}));
    t->type(ctrl_r);
    EXPECT_TRUE(t->cursor_rows_are({"vz: (reverse-i-search)`ma':rem make all"}));
    t->type(ctrl_r); // nothing older: round to the newest line
    EXPECT_TRUE(t->cursor_rows_are({"vz: (reverse-i-search)`ma':rem make clean"}));
    t->type(ctrl_r + "\r");
    EXPECT_TRUE(t->cursor_rows_are({"vz: rem make clean", "vz: rem make all"}));
    EXPECT_TRUE(t->cursor_is(10)); // just after the text found
    t->type("\r");
    EXPECT_TRUE(t->cursor_rows_are({"vz: rem make all", "vz:"}));
    t->type("\x10"); // the line run was recorded: the vz search brings it back
    EXPECT_TRUE(t->cursor_rows_are({"vz: rem make all"}));
    EXPECT_EQ(t->bells(), 0);
}

TEST_F(TermIsearch, ForwardSearchesOnlyFromAMatch) {
    t->type(ctrl_s);
    EXPECT_TRUE(t->cursor_rows_are({"vz: (i-search)`':"}));
    t->type(ctrl_s); // no match yet: nothing is searched, no bell
    EXPECT_TRUE(t->cursor_rows_are({"vz: (i-search)`':"}));
    EXPECT_EQ(t->bells(), 0);
    t->type("k"); // forward with no match finds nothing
    EXPECT_TRUE(t->cursor_rows_are({"vz: (i-search)`k':"}));
    EXPECT_TRUE(t->bells_are(1));
    t->type(ctrl_r + ctrl_r); // older: make clean, then make all
    EXPECT_TRUE(t->cursor_rows_are({"vz: (reverse-i-search)`k':rem make all"}));
    t->type(ctrl_s); // newer than make all: past ls -l to make clean
    EXPECT_TRUE(t->cursor_rows_are({"vz: (i-search)`k':rem make clean"}));
    t->type(ctrl_s); // nothing newer: stays, no search
    EXPECT_TRUE(t->cursor_rows_are({"vz: (i-search)`k':rem make clean"}));
    EXPECT_TRUE(t->bells_are(1));
}

TEST_F(TermIsearch, FailingTextKeepsTheMatchAndRingsTheBell) {
    t->type(ctrl_r + "ls");
    EXPECT_TRUE(t->cursor_rows_are({"vz: (reverse-i-search)`ls':rem ls -l"}));
    t->type("zx"); // appended and searched for, each in vain
    EXPECT_TRUE(t->cursor_rows_are({"vz: (reverse-i-search)`lszx':rem ls -l"}));
    EXPECT_TRUE(t->bells_are(2));
    t->type("\x7f"); // backspace ends the search and deletes before the cursor, which stands
                     // after the text found ("ls"), not after the failed "lszx"
    EXPECT_TRUE(t->cursor_rows_are({"vz: rem l -l"}));
    EXPECT_TRUE(t->cursor_is(9));
}

TEST_F(TermIsearch, OtherKeysEndTheSearchAndTakeEffect) {
    struct Case {
        const char* what;
        std::string keys;
        std::string row;
        int column;
    } cases[] = {
        {"cursor key moves in the found line", ctrl_r + "ls" + left, "vz: rem ls -l", 9},
        {"Ctrl-A goes to its start", ctrl_r + "all\x01", "vz: rem make all", 4},
        {"an unbound function key is ignored", ctrl_r + "clean" + f4, "vz: rem make clean", 18},
        {"Ctrl-K kills after the found text", ctrl_r + "make\x0b", "vz: rem make", 12},
        {"Ctrl-G puts the line back as it was", "echo x" + ctrl_r + "make" + ctrl_g, "vz: echo x",
         10},
        {"Ctrl-G without a match", "echo y" + left + ctrl_r + "zzz" + ctrl_g, "vz: echo y", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t->type("\x15" + c.keys); // Ctrl-U: a fresh line
        EXPECT_TRUE(t->cursor_rows_are({c.row}));
        EXPECT_TRUE(t->cursor_is(c.column));
    }
}

TEST_F(TermIsearch, CursorAfterTheFoundTextPastControlCharacters) {
    t->type("rem x^\ryz\r"); // a continued line: "rem x", line feed, "yz"
    t->type(ctrl_r + "y\r");
    EXPECT_TRUE(t->cursor_rows_are({"vz: rem x^Jyz"}));
    EXPECT_TRUE(t->cursor_is(12)); // the line feed takes two columns as ^J
}

TEST_F(TermIsearch, LongSearchTextIsCutAndTheShellCarriesOn) {
    t->type(ctrl_r + std::string(300, 'q') + ctrl_g + "\x15" + "echo still here\r");
    EXPECT_TRUE(t->wait_for("\nstill here\n")) << t->screen();
}

TEST(TermIsearchDoubleByte, ACharacterOfTwoBytesIsSearchedWhole) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.code_pages = "932,437";
    Terminal t(s);
    // Shift-JIS 0xE0 0x41 and 0xE9 0xA1, drawn by this 8-bit terminal as "`A" and "i!".
    t.type("rem \xe0\x41y\r"
           "rem \xe9\xa1z\r");
    t.type(ctrl_r + "\xe0\x41");
    EXPECT_TRUE(t.cursor_rows_are({"vz: (reverse-i-search)``A':rem `Ay"}));
    t.type("\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem `Ay"}));
    EXPECT_TRUE(t.cursor_is(10));
}

TEST(TermIsearchEmpty, RecallListEmptyDoesNothing) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    Terminal t(s);
    t.type(ctrl_r + "x");
    EXPECT_TRUE(t.cursor_rows_are({"vz: x"}));
    EXPECT_EQ(t.bells(), 0);
}

} // namespace
} // namespace vosku_test
