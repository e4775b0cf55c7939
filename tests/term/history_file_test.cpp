// The history file recipe of the README and the manual, over three interactive sessions: the
// first starts without a file and says nothing of it, each keeps only the lines typed, and the
// lines of earlier sessions come back to the recall keys.
#include "tests/term/terminal.h"

#include <fstream>
#include <sstream>
#include <string>

namespace vosku_test {
namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The two lines of the recipe as a document gives them: the "set ATEXIT=" line and the next one.
// The manual's are turned back from its escapes ("\-", "\(rs").
std::string recipe_in(std::string text) {
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;)
        text.replace(at, 2, "-");
    for (std::size_t at; (at = text.find("\\(rs")) != std::string::npos;)
        text.replace(at, 4, "\\");
    std::size_t start = text.find("\nset ATEXIT=history");
    if (start == std::string::npos) return "";
    std::size_t first_end = text.find('\n', start + 1);
    std::size_t second_end = text.find('\n', first_end + 1);
    return text.substr(start + 1, second_end - start);
}

TEST(TermHistoryFile, TheRecipeKeepsTheTypedLinesOfEverySession) {
    const std::string recipe = recipe_in(read_text(VOSKU_TEST_SOURCE_DIR "/README.md"));
    ASSERT_NE(recipe.find("\nsource -h "), std::string::npos) << recipe;
    EXPECT_EQ(recipe_in(read_text(VOSKU_TEST_SOURCE_DIR "/doc/vosku.1")), recipe);

    struct Session {
        std::string keys;     // typed in the session, which they end
        std::string recalled; // the line the recall keys show first ("" for none)
        std::string file;     // the history file afterwards
    };
    const std::string up = "\x1b[A", alt_f4 = "\x1b[1;3S";
    const Session sessions[] = {
        {"echo one\r"
         "exit\r",
         "", "   1 : echo one\n"},
        {"echo two\r" + alt_f4, "vz: echo one", "   1 : echo one\n   1 : echo two\n"},
        {up + up +
             "\r"
             "exit 0\r",
         "vz: echo two", "   1 : echo one\n   1 : echo two\n   1 : echo one\n"},
    };
    std::string file;
    bool first = true;
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.keys);
        TermSetup s;
        s.args = {"-q"};
        s.env = {"VOSKUPROMPT=vz: "};
        s.files = {{".vosku", recipe}};
        if (!first) s.files.push_back({".vosku_history", file});
        first = false;
        Terminal t(s);
        EXPECT_TRUE(t.cursor_at(0, 4)); // nothing said of a missing file
        EXPECT_EQ(t.screen(), "vz:\n");
        if (!session.recalled.empty()) {
            t.type(up);
            EXPECT_TRUE(t.cursor_rows_are({session.recalled})) << t.screen();
            t.type("\x15");
        }
        t.type(session.keys);
        EXPECT_EQ(t.wait_exit(), 0) << t.screen();
        file = read_text(t.dir() + "/.vosku_history");
        EXPECT_EQ(file, session.file);
    }
}

} // namespace
} // namespace vosku_test
