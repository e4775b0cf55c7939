// The ls pager at a terminal: "[more]" after a screenful, any key goes on, Ctrl-C, q and Escape
// stop the listing.
#include "tests/term/terminal.h"

#include <string>

namespace vosku_test {
namespace {

TEST(TermLsPager, StopsOnCtrlCQAndEscapeAndGoesOnOnOtherKeys) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    for (int i = 0; i < 60; ++i)
        s.files.push_back({"file" + std::to_string(100 + i), ""});
    Terminal t(s);
    for (const std::string stop : {"q", "\x1b", "\x03"}) {
        t.type("\x0c"
               "ls -lP\r");
        ASSERT_TRUE(t.cursor_rows_are({"[more]"}));
        EXPECT_TRUE(t.wait_for("file122")) << t.screen();
        t.type(" "); // the next page
        EXPECT_TRUE(t.wait_for("file145")) << t.screen();
        EXPECT_TRUE(t.cursor_rows_are({"[more]"}));
        t.type(stop);
        EXPECT_TRUE(t.cursor_rows_are({"^C", "vz:"})) << t.screen();
        EXPECT_EQ(t.screen().find("file159"), std::string::npos) << t.screen();
    }
}

} // namespace
} // namespace vosku_test
