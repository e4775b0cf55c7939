// Key names and the push-back stack.
#include "editor/keys.h"

#include "base/options.h"
#include "tests/support/stdin_pipe.h"

#include <gtest/gtest.h>

#include <string>

namespace vosku {
namespace {

TEST(KeyNames, LookupByNameIgnoresCase) {
    struct Case {
        const char* name;
        int code; // -1: not found
    } cases[] = {
        {"Alt_f4", 0x16B}, {"ALT_F13", -1}, {"ctrl_a", 0x01},   {"ALT_PAD_ENTER", 0x1A6},
        {"ALT_0", 0x181},  {"space", 0x20}, {"CTRL_AT", 0x103}, {"", -1},
        {"CTRL_", -1},     {"F1", 0x13B},   {"F10", 0x144},     {"F11", 0x185},
    };
    for (const Case& c : cases) {
        const KeyName* k = key_by_name(c.name);
        EXPECT_EQ(k ? k->code : -1, c.code) << c.name;
    }
}

TEST(KeyNames, LookupByCodeGivesTheFirstName) {
    EXPECT_STREQ(key_by_code(0x0D)->name, "CTRL_M");
    EXPECT_STREQ(key_by_code(0x08)->name, "BACKSPACE");
    EXPECT_STREQ(key_by_code(0x09)->name, "CTRL_I");
    EXPECT_EQ(key_by_code(0x10D), nullptr);
    EXPECT_EQ(key_by_code(0x8260), nullptr);
}

TEST(KeyNames, EveryNameFindsItsOwnEntry) {
    for (const KeyName& k : key_names()) {
        const KeyName* found = key_by_name(k.name);
        ASSERT_NE(found, nullptr) << k.name;
        EXPECT_EQ(found->code, k.code) << k.name;
    }
}

TEST(PendingKeys, LastInFirstOutAndBounded) {
    EXPECT_TRUE(unget_key(0x148));
    EXPECT_TRUE(unget_key('x'));
    EXPECT_EQ(get_key(), 'x');
    EXPECT_EQ(get_key(), 0x148);
    int pushed = 0;
    while (unget_key(pushed + 1))
        ++pushed;
    EXPECT_EQ(pushed, 16);
    for (int i = pushed; i > 0; --i)
        EXPECT_EQ(get_key(), i);
}

TEST(GetKey, EscapeSequencesWithAndWithoutTheOption) {
    test_support::StdinPipe keyboard; // the keyboard reads from it in place of the terminal
    keyboard.feed("\x1b[A\x1b(B\x1b[99~\x1b[0Cz");
    shell_options.esc_key_sequences = 0;
    EXPECT_EQ(get_key(), KEY_UP); // decoded by the keyboard itself
    EXPECT_EQ(get_key(), KEY_ESCAPE);
    EXPECT_EQ(get_key(), '(');
    shell_options.esc_key_sequences = 1;
    EXPECT_EQ(get_key(), 'B');
    EXPECT_EQ(get_key(), 0); // unknown: ignored
    EXPECT_EQ(get_key(), KEY_RIGHT);
    EXPECT_EQ(get_key(), 'z');
    EXPECT_EQ(get_key(), -1); // end of input
    shell_options.esc_key_sequences = 0;
}

} // namespace
} // namespace vosku
