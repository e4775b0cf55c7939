// The options table: order, defaults and on/off values, and set_option.
#include "base/options.h"

#include <string>

#include <gtest/gtest.h>

namespace vosku {
namespace {

// The listing of the option command: "+" when the variable equals on_value.
std::string listing() {
    std::string out;
    for (const OptionEntry* row = option_table; row->name != nullptr; ++row)
        out += std::string(option_is_on(*row) ? "+" : "-") + row->name + "\n";
    return out;
}

TEST(Options, DefaultListingInTableOrder) {
    EXPECT_EQ(listing(), "-amp_detach\n+amp_start\n-anywhere_history\n+auto_close\n+backquote\n"
                         "-backquote_in_quote\n+beep\n-cd_goto_home\n-cmdlike_crlf\n"
                         "-complete_etc\n-complete_hidden\n-complete_tail_slash\n"
                         "-complete_tilda\n-ctrl_d_eof\n-debug\n-direct_key\n+dots\n-echo\n"
                         "-esc_key_sequences\n-history_in_doublequote\n-honest\n-icanna\n"
                         "+ignore_cases\n-noclobber\n-printexitvalue\n+prompt_even_piped\n"
                         "+script\n+script_cache\n+semicolon\n-single_quote\n"
                         "+slash_to_backslash_after_tilda\n-sos\n+tilda_home\n"
                         "-tilda_without_root\n+vio\n");
    EXPECT_EQ(option_table[option_count].name, nullptr);
}

TEST(Options, SetOptionIgnoresCaseAndStoresOnOrOffValue) {
    EXPECT_EQ(set_option("AMP_START", 0), 0);
    EXPECT_EQ(option_amp_start, 0);
    EXPECT_EQ(set_option("Amp_Start", 7), 0);
    EXPECT_EQ(option_amp_start, 1);
    EXPECT_EQ(set_option("noclobber", 1), 0);
    EXPECT_EQ(option_noclobber, 1);
    EXPECT_EQ(set_option("noclobber", 0), 0);
    EXPECT_EQ(option_noclobber, 0);
}

TEST(Options, TailSlashHoldsACharacter) {
    EXPECT_EQ(option_complete_tail_slash, '\\');
    ASSERT_EQ(set_option("complete_tail_slash", 1), 0);
    EXPECT_EQ(option_complete_tail_slash, '/');
    EXPECT_NE(listing().find("+complete_tail_slash\n"), std::string::npos);
    ASSERT_EQ(set_option("complete_tail_slash", 0), 0);
    EXPECT_EQ(option_complete_tail_slash, '\\');
    EXPECT_NE(listing().find("-complete_tail_slash\n"), std::string::npos);
}

TEST(Options, UnknownNamesAreRefused) {
    for (const char* name : {"", "+", "nosuch", "amp_star", "amp_startx", "beep "})
        EXPECT_EQ(set_option(name, 1), -1) << name;
    EXPECT_EQ(find_option(nullptr), nullptr);
    ASSERT_NE(find_option("VIO"), nullptr);
    EXPECT_EQ(find_option("VIO")->variable, &option_vio);
}

} // namespace
} // namespace vosku
