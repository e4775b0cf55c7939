// The binding table: keysets, bind_function, menu keys, hotkeys and the listing lines.
#include "editor/bindings.h"

#include "editor/keys.h"
#include "editor/keysets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vosku {
namespace {

std::string listing() {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    list_bindings(out);
    std::fclose(out);
    std::string result(text, size);
    std::free(text);
    return result;
}

EditorCommand target_of(const char* key_name) {
    return binding_of(key_by_name(key_name)->code).target();
}

TEST(Keysets, EachInstallsItsLayerOverTheDefaultOne) {
    ASSERT_TRUE(install_keyset("vosku"));
    EXPECT_EQ(target_of("CTRL_P"), ed::vz_prev_history);
    EXPECT_EQ(target_of("CTRL_H"), ed::backward_delete_char);
    EXPECT_EQ(target_of("CTRL_Q"), ed::self_insert);
    ASSERT_TRUE(install_keyset("TCSH"));
    EXPECT_EQ(target_of("CTRL_P"), ed::previous_history);
    EXPECT_EQ(target_of("CTRL_N"), ed::next_history);
    ASSERT_TRUE(install_keyset("Ws"));
    EXPECT_EQ(target_of("CTRL_E"), ed::vz_prev_history);
    EXPECT_EQ(target_of("CTRL_P"), ed::paste);
    EXPECT_EQ(target_of("CTRL_K"), ed::self_insert); // the vosku layer is gone
    EXPECT_FALSE(install_keyset("vi"));
    EXPECT_EQ(target_of("CTRL_E"), ed::vz_prev_history);
}

TEST(Bindings, BindFunctionResultsAndListingLines) {
    ASSERT_TRUE(install_keyset("vosku"));
    EXPECT_EQ(bind_function("nosuchkey", "kill_line"), 1);
    EXPECT_EQ(bind_function("ctrl_o", "nosuchfunc"), 2);
    EXPECT_EQ(bind_function("CTRL_X", "abort"), 2);
    EXPECT_EQ(bind_function("ctrl_o", "Kill_Line"), 0);
    EXPECT_EQ(target_of("CTRL_O"), ed::kill_line);
    EXPECT_EQ(bind_function("alt_x", "bye"), 0);
    std::string list = listing();
    EXPECT_NE(list.find("kill_line : CTRL_O\n"), std::string::npos);
    EXPECT_NE(list.find("bye      : ALT_X\n"), std::string::npos);
    EXPECT_NE(list.find("backward_delete_char : CTRL_H(default)\n"), std::string::npos);
    ASSERT_TRUE(install_keyset("vosku")); // a keyset starts from a clean table
    EXPECT_EQ(target_of("ALT_X"), ed::cut);
    EXPECT_EQ(listing().find("CTRL_O"), std::string::npos);
}

TEST(Bindings, HotkeysAreListedAndDroppedByAKeyset) {
    ASSERT_TRUE(install_keyset("vosku"));
    EXPECT_EQ(set_hotkey("nosuchkey", "dir"), 1);
    EXPECT_EQ(set_hotkey("f5", "dir /w"), 0);
    EXPECT_EQ(target_of("F5"), nullptr);
    EXPECT_NE(listing().find("F5       : hotkey to call \"dir /w\".\n"), std::string::npos);
    ASSERT_TRUE(install_keyset("vosku"));
    EXPECT_EQ(listing().find("hotkey"), std::string::npos);
}

TEST(MenuKeys, DefaultsAndBinding) {
    EXPECT_EQ(menu_action(0x07), MENU_CANCEL);
    EXPECT_EQ(menu_action(0x10E), MENU_PREVIOUS);
    EXPECT_EQ(menu_action(0x09), MENU_NEXT);
    EXPECT_EQ(menu_action(0x0D), MENU_FIX);
    EXPECT_EQ(menu_action('a'), MENU_DEFAULT);
    EXPECT_EQ(menu_action(0x8260), MENU_DEFAULT);
    ASSERT_TRUE(install_keyset("vosku"));
    EXPECT_EQ(bind_menu_key("nosuchkey", "complete_fix"), 1);
    EXPECT_EQ(bind_menu_key("ctrl_g", "complete_nothing"), 2);
    EXPECT_EQ(bind_menu_key("ctrl_q", "Complete_Cancel"), 0);
    EXPECT_EQ(menu_action(0x11), MENU_CANCEL);
    EXPECT_EQ(target_of("CTRL_Q"), ed::self_insert); // the editor binding is untouched
    ASSERT_TRUE(install_keyset("vosku"));
    EXPECT_EQ(menu_action(0x11), MENU_CANCEL); // keysets leave the menu keys alone
}

} // namespace
} // namespace vosku
