// Key bindings, keysets and hotkeys at a terminal.
#include "tests/term/terminal.h"

namespace vosku_test {
namespace {

TermSetup plain() {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    return s;
}

TEST(TermBindings, BindkeyRebindsAKey) {
    Terminal t(plain());
    t.type("bindkey ctrl_o kill_line\r");
    t.type("abcdef\x01\x06\x06\x0f");
    EXPECT_TRUE(t.cursor_rows_are({"vz: bindkey ctrl_o kill_line", "vz: ab"}));
    t.type("\x15"
           "bindkey ctrl_g complete_cancel\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: bindkey ctrl_g complete_cancel", "vz:"}));
    t.type("bindkey ctrl_o nosuchfunc\r");
    EXPECT_TRUE(t.cursor_rows_are({"nosuchfunc: Invalid function name.", "vz:"}));
    t.type("bind vosku\r"); // a keyset drops the bindkey change
    t.type("abc\x01\x0f");
    EXPECT_TRUE(t.cursor_rows_are({"vz: abc"}));
    EXPECT_TRUE(t.cursor_is(4));
}

TEST(TermBindings, Listings) {
    Terminal t(plain());
    t.type("bind\r");
    EXPECT_TRUE(t.cursor_rows_are({
        "vosku   : like tcsh but ^P,^N like Vz.",
        "emacs   : key-bindings like emacs",
        "tcsh    : same as emacs",
        "ws      : key-bindings like wordstar",
        "vz      : same as ws",
        "vz:",
    }));
    t.type("hotkey F5 dir\r");
    t.type("\x0c"); // a clean screen for the listing's end
    t.type("bindkey\r");
    EXPECT_TRUE(t.cursor_rows_are({
        "F5       : hotkey to call \"dir\".",
        "beginning_of_line : HOME(default)",
        "vz_prev_history : UP(default)",
        "backward_char : LEFT(default)",
        "forward_char : RIGHT(default)",
        "end_of_line : END(default)",
        "vz_next_history : DOWN(default)",
        "flip_overwrite : INS(default)",
        "delete_char : DEL(default)",
        "bye      : ALT_F4(default)",
        "copy     : CTRL_INS(default)",
        "cut      : CTRL_DEL(default)",
        "complete2 : CTRL_TAB(default)",
        "vz:",
    })) << "rows above the prompt";
}

TEST(TermBindings, HotkeyRunsACommandAndShowsAFreshPrompt) {
    TermSetup s = plain();
    s.files = {{"marker.txt", "x"}};
    Terminal t(s);
    t.type("hotkey F5 dir\r");
    t.type("half");
    t.type("\x1b[15~");
    EXPECT_TRUE(t.wait_for("marker")) << t.screen();
    EXPECT_TRUE(t.cursor_rows_are({"vz:"}));
    EXPECT_TRUE(t.cursor_is(4));
    t.type("rem after\r");
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem after", "vz:"}));
    t.type("\x1b[15~\x10"); // the hotkey's line does not take the place of the last line
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem after"}));
}

// The running hotkey's binding, and its text, are replaced while its line runs.
TEST(TermBindings, HotkeyMayRebindItsOwnKey) {
    Terminal t(plain());
    t.type("hotkey F5 \"hotkey F5 \"\"echo second\"\"\"\r");
    t.type("\x1b[15~");
    t.type("\x0c"
           "bindkey\r");
    EXPECT_TRUE(t.wait_for("hotkey to call \"echo second\".")) << t.screen();
    t.type("\x1b[15~");
    EXPECT_TRUE(t.cursor_rows_are({"second", "vz:"})) << t.screen();
}

TEST(TermBindings, HotkeyRunningExitEndsTheSession) {
    TermSetup s = plain();
    s.env.push_back("ATEXIT=echo farewell");
    Terminal t(s);
    t.type("hotkey F6 exit\r");
    t.type("\x1b[17~");
    EXPECT_TRUE(t.wait_for("farewell")) << t.screen();
    EXPECT_EQ(t.wait_exit(), 0);
}

TEST(TermBindings, WordStarKeys) {
    TermSetup s = plain();
    s.args.push_back("-z");
    Terminal t(s);
    t.type("rem one\r");
    t.type("abc\x13\x13\x07"); // Ctrl-S twice, Ctrl-G deletes the "b"
    EXPECT_TRUE(t.cursor_rows_are({"vz: ac"}));
    t.type("\x15\x05"); // Ctrl-E: vz_prev_history
    EXPECT_TRUE(t.cursor_rows_are({"vz: rem one"}));
}

} // namespace
} // namespace vosku_test
