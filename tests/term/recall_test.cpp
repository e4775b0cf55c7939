// History recall and the vz search at a terminal.
#include "tests/term/terminal.h"

namespace vosku_test {
namespace {

const std::string up = "\x1b[A", down = "\x1b[B";

TermSetup plain() {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    return s;
}

TEST(TermRecall, RunsOfIdenticalLinesCountOnce) {
    Terminal t(plain());
    t.type("bind tcsh\r");
    for (const char* line : {"rem a", "rem b", "rem b", "rem c"})
        t.type(std::string(line) + "\r");
    const char* shown[] = {"vz: rem c",     "vz: rem b", "vz: rem a",
                           "vz: bind tcsh", "vz:",       "vz: rem c"};
    for (const char* expected : shown) {
        t.type("\x10"); // Ctrl-P: previous_history under tcsh
        EXPECT_TRUE(t.cursor_rows_are({expected}));
    }
    t.type("\x10\x10\x0e"); // back to "rem a", then Ctrl-N
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem b"}));
    t.type("\x0e");
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem c"}));
    t.type("\x10x\x10"); // after a change, recall starts again at the newest
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem c"}));
}

TEST(TermRecall, VzSearchInLineMode) {
    Terminal t(plain());
    for (const char* line : {"rem all", "rem clean", "bind"})
        t.type(std::string(line) + "\r");
    t.type("\x0c"
           "rem" +
           up); // a first word: the whole line is the key
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem clean"}));
    EXPECT_TRUE(t.cursor_is(13));
    t.type(up);
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem all"}));
    t.type(down);
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem clean"}));
    t.type(down + down); // past the first match: the line as it was
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem"}));
    EXPECT_TRUE(t.cursor_is(7));
    t.type(up + "\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem clean", "vz:"}));
    t.type("\x10"); // the accepted line was recorded whole
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem clean"}));
}

TEST(TermRecall, VzSearchOnAnEmptyLineAndInWordMode) {
    Terminal t(plain());
    for (const char* line : {"rem vi foo.c", "rem cat bar", "rem cat bar"})
        t.type(std::string(line) + "\r");
    t.type(up);
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem cat bar"}));
    t.type(up); // the repeated line counts once
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem vi foo.c"}));
    t.type("\x15"
           "rem vi fo" +
           up);
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem vi foo.c"}));
    t.type("!"); // any other key accepts and then acts
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem vi foo.c!"}));
    t.type("\x15"
           "rem " +
           up); // empty key after a blank: second words of earlier lines
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem cat"}));
    t.type(up);
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem vi"}));
}

TEST(TermRecall, HistoryFileKeepsTheContinuedLinesOfAnEntry) {
    Terminal t(plain());
    t.type("rem one^\rtwo^\r\r");
    t.type("history > saved\r");
    t.type("source -h saved\r");
    t.type("history\r");
    // The entry typed on three lines comes back from the file with its line ends.
    EXPECT_TRUE(t.wait_for("   4 : rem one^Jtwo^J")) << t.screen();
    EXPECT_TRUE(t.wait_for("   5 : history > saved")) << t.screen();
}

} // namespace
} // namespace vosku_test
