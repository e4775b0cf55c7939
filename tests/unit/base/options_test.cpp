// set_option and find_option: letter case, on and off values, the option holding a character,
// unknown names. (The table's order is checked where it is declared, the listing end to end.)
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

TEST(Options, SetOptionIgnoresCaseAndStoresOnOrOffValue) {
    EXPECT_EQ(set_option("AMP_START", 0), 0);
    EXPECT_EQ(shell_options.amp_start, 0);
    EXPECT_EQ(set_option("Amp_Start", 7), 0);
    EXPECT_EQ(shell_options.amp_start, 1);
    EXPECT_EQ(set_option("noclobber", 1), 0);
    EXPECT_EQ(shell_options.noclobber, 1);
    EXPECT_EQ(set_option("noclobber", 0), 0);
    EXPECT_EQ(shell_options.noclobber, 0);
}

TEST(Options, TailSlashHoldsACharacter) {
    EXPECT_EQ(shell_options.complete_tail_slash, '\\');
    ASSERT_EQ(set_option("complete_tail_slash", 1), 0);
    EXPECT_EQ(shell_options.complete_tail_slash, '/');
    EXPECT_NE(listing().find("+complete_tail_slash\n"), std::string::npos);
    ASSERT_EQ(set_option("complete_tail_slash", 0), 0);
    EXPECT_EQ(shell_options.complete_tail_slash, '\\');
    EXPECT_NE(listing().find("-complete_tail_slash\n"), std::string::npos);
}

TEST(Options, UnknownNamesAreRefused) {
    for (const char* name : {"", "+", "nosuch", "amp_star", "amp_startx", "beep "})
        EXPECT_EQ(set_option(name, 1), -1) << name;
    EXPECT_EQ(find_option(nullptr), nullptr);
    ASSERT_NE(find_option("VIO"), nullptr);
    EXPECT_EQ(find_option("VIO")->variable, &shell_options.vio);
}

} // namespace
} // namespace vosku
