// The shell in a UTF-8 terminal: typed, edited, completed and listed text of the code page shows
// as its glyphs, one column per byte of the code page (850 by default; 932 where prepared).
#include "tests/term/terminal.h"

namespace vosku_test {
namespace {

const std::string left = "\x1b[D", right = "\x1b[C", tab = "\t";

TermSetup utf8(std::vector<std::pair<std::string, std::string>> files = {},
               const std::string& pages = "850,437") {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.utf8 = true;
    s.code_pages = pages;
    s.files = std::move(files);
    return s;
}

TEST(TermCodePage850, AccentedLineEditedAndRun) {
    Terminal t(utf8());
    t.type("echo héllo wörld");
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo héllo wörld"}));
    EXPECT_TRUE(t.cursor_is(20));
    t.type(left + left + left + left); // onto the "ö"
    EXPECT_TRUE(t.cursor_is(16));
    t.type("\x7f"); // Backspace over the "w"
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo héllo örld"}));
    t.type("\x04"); // Ctrl-D deletes the "ö" under the cursor
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo héllo rld"}));
    EXPECT_TRUE(t.cursor_is(15));
    t.type("\x01" + std::string(6, '\x06')); // Ctrl-A, then six times Ctrl-F onto the "é"
    EXPECT_TRUE(t.cursor_is(10));
    t.type("\x04ü");
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo hüllo rld"}));
    EXPECT_TRUE(t.cursor_is(11));
    t.type("€"); // not in the code page: the bell, and nothing inserted
    EXPECT_TRUE(t.bells_are(1));
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo hüllo rld"}));
    t.type("\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo hüllo rld", "hüllo rld", "vz:"}));
}

TEST(TermCodePage850, CompletionAndListing) {
    Terminal t(utf8({{"acc/café.txt", ""},
                     {"acc/naïve.md", ""},
                     {"acc/résumé.doc", ""},
                     {"acc/x", ""},
                     {"zz/cafe.txt", ""},
                     {"zz/naive.md", ""},
                     {"zz/resume.doc", ""},
                     {"zz/x", ""}}));
    t.type("cat acc/caf" + tab);
    EXPECT_TRUE(t.cursor_rows_are({"vz: cat acc/café.txt"}));
    EXPECT_TRUE(t.cursor_is(21)); // after the blank that ends the word
    t.type("\x15ls acc\r");       // Ctrl-U: a fresh line
    ASSERT_TRUE(t.wait_for("résumé.doc"));
    ASSERT_TRUE(t.cursor_rows_are({"vz:"})); // the listing has ended
    std::string accented = t.row(t.cursor_row() - 1);
    // The same listing with plain letters has the same columns.
    t.type("ls zz\r");
    ASSERT_TRUE(t.wait_for("resume.doc"));
    ASSERT_TRUE(t.cursor_rows_are({"vz:"}));
    std::string plain = t.row(t.cursor_row() - 1);
    EXPECT_NE(accented.find("café.txt"), std::string::npos) << accented;
    for (auto [from, to] : {std::pair<std::string, std::string>{"é", "e"}, {"ï", "i"}}) {
        for (std::size_t at; (at = accented.find(from)) != std::string::npos;)
            accented.replace(at, from.size(), to);
    }
    EXPECT_EQ(accented, plain) << t.screen();
}

TEST(TermCodePage850, PromptOfAnAccentedDirectory) {
    TermSetup s = utf8({{"dé/x", ""}});
    s.env = {"VOSKUPROMPT=$p>"};
    Terminal t(s);
    t.type("cd dé\r");
    std::string prompt = "C:" + t.dir() + "/dé>";
    EXPECT_TRUE(t.cursor_rows_are({prompt}));
    EXPECT_TRUE(t.cursor_is(static_cast<int>(prompt.size()) - 1)); // "é": two bytes, one column
}

TEST(TermCodePage932, JapaneseWordEditedAndRun) {
    Terminal t(utf8({}, "932,437"));
    t.type("echo 日本語ｱx");
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo 日本語ｱx"}));
    EXPECT_TRUE(t.cursor_is(17)); // two columns for each of the three, one for "ｱ" and "x"
    t.type(left + left + left);   // over "x", "ｱ", then "語"
    EXPECT_TRUE(t.cursor_is(13));
    t.type("\x7f"); // Backspace: "本" goes, both its bytes
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo 日語ｱx"}));
    EXPECT_TRUE(t.cursor_is(11));
    t.type(right + "\x14"); // Ctrl-T exchanges "ｱ" and "語" after moving past "ｱ"
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo 日ｱ語x"}));
    EXPECT_TRUE(t.cursor_is(14));
    t.type("é"); // not in 932
    EXPECT_TRUE(t.bells_are(1));
    // A double-byte character that the terminal draws narrow keeps its second column blank.
    t.type("※");
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo 日ｱ語※ x"}));
    EXPECT_TRUE(t.cursor_is(16));
    t.type("\x7f");
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo 日ｱ語x"}));
    EXPECT_TRUE(t.cursor_is(14));
    t.type("\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: echo 日ｱ語x", "日ｱ語x", "vz:"}));
}

TEST(TermCodePage932, JapaneseNameCompletedAndListed) {
    Terminal t(utf8({{"日本語.txt", ""}, {"表示.md", ""}, {"abc.txt", ""}}, "932,437"));
    t.type("cat 日" + tab);
    EXPECT_TRUE(t.cursor_rows_are({"vz: cat 日本語.txt"}));
    EXPECT_TRUE(t.cursor_is(19)); // after the blank that ends the word
    t.type("\x15ls\r");
    // Columns as wide as the names' bytes: 10 for "日本語.txt", the longest.
    EXPECT_TRUE(t.cursor_rows_are({"abc.txt     日本語.txt  表示.md", "vz:"}));
}

// A Shift-JIS name (0x95 0x5C, whose second byte is a "\") in a UTF-8 system completes to the
// code page's character and reaches the program as the directory holds it.
TEST(TermCodePage932, NameOfAnotherEncodingCompletes) {
    Terminal t(utf8({{"a\x95\\b", "found it\n"}}, "932,437"));
    t.type("cat a" + tab);
    EXPECT_TRUE(t.cursor_rows_are({"vz: cat a表b"}));
    t.type("\r");
    EXPECT_TRUE(t.wait_for("found it")) << t.screen();
}

} // namespace
} // namespace vosku_test
