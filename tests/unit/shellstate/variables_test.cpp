// Local variables and pass 2: lookups over the environment, the rules of every short form, and
// the options that switch them.
#include "session/local_variables.h"
#include "shellstate/variables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/options.h"
#include "platform/environment.h"
#include "tests/support/env_guard.h"

namespace vosku {
namespace {

class Variables : public ::testing::Test {
protected:
    void SetUp() override {
        set_variable("HOME", "C:\\home\\me");
        set_variable("F", "C:\\src\\main.c");
        set_variable("dir", "C:\\src");
        set_variable("SYSTEM_INI", nullptr);
        set_variable("NOSUCH", nullptr);
    }
    void TearDown() override {
        for (const char* name : {"HOME", "F", "DIR", "A", "SYSTEM_INI"})
            set_variable(name, nullptr);
        option_semicolon = 1;
        option_dots = 1;
        option_tilda_home = 1;
        option_tilda_without_root = 0;
        option_single_quote = 0;
        option_slash_to_backslash_after_tilda = 1;
        option_complete_tail_slash = '\\';
    }
    static std::string expand(const char* line) {
        HeapString out = expand_variables(line);
        return out ? out.get() : "<null>";
    }
};

using Cases = std::vector<std::pair<const char*, const char*>>;

void check(const Cases& cases, std::string (*expand)(const char*)) {
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(expand(line), expected) << line;
}

TEST_F(Variables, LocalFirstThenEnvironmentNamesUpperCased) {
    test_support::EnvGuard env;
    env.set("VOSKU_TEST_VAR", "from-env");
    EXPECT_STREQ(get_variable("vosku_test_var"), "from-env");
    set_variable("Vosku_Test_Var", "local");
    EXPECT_STREQ(get_variable("VOSKU_TEST_VAR"), "local");
    EXPECT_STREQ(sys_getenv("VOSKU_TEST_VAR"), "from-env"); // programs still see the environment
    set_variable("VOSKU_TEST_VAR", nullptr);
    EXPECT_STREQ(get_variable("vosku_test_var"), "from-env");
    env.unset("VOSKU_TEST_VAR");
    EXPECT_EQ(get_variable("vosku_test_var"), nullptr);
    set_variable("A", "one");
    set_variable("a", "two"); // replaces, never two records
    int seen = 0;
    for_each_local_variable(
        [](const LocalVar& v, void* context) {
            if (std::string(v.name) == "A") ++*static_cast<int*>(context);
        },
        &seen);
    EXPECT_EQ(seen, 1);
    EXPECT_STREQ(get_variable("A"), "two");
}

TEST_F(Variables, ResettingFromTheVariablesOwnValueKeepsIt) {
    set_variable("SELF", "a value");
    set_variable("self", get_variable("SELF"));
    EXPECT_STREQ(get_variable("SELF"), "a value");
    set_variable("SELF", "a longer value than before");
    EXPECT_STREQ(get_variable("self"), "a longer value than before");
    set_variable("SELF", nullptr);
    EXPECT_EQ(get_variable("SELF"), nullptr);
}

TEST_F(Variables, PercentReferencesAndModifiers) {
    check({{"echo %dir%", "echo C:\\src"},
           {"echo %DIR%", "echo C:\\src"},
           {"echo %F:h%", "echo C:\\src\\"},
           {"echo %F:t%", "echo main.c"},
           {"echo %f:r%", "echo C:\\src\\main"},
           {"echo %F:E%", "echo .c"},
           {"echo %F:x%", "echo "},
           {"echo %F:tt%", "echo "},
           {"echo %NOSUCH:h%", "echo "},
           {"echo 100%", "echo 100%"},
           {"echo %%", "echo %"},
           {"echo a%%b", "echo a%b"},
           {"echo \"%HOME%\"", "echo \"%HOME%\""},
           {"echo '%dir%'", "echo 'C:\\src'"}, // single quotes do not protect
           // A "%" that nothing closes is copied as typed: taking the rest of the line as a
           // name would swallow its pipes and redirections ("100% done > f").
           {"echo %HOME", "echo %HOME"},
           {"echo %NOSUCH", "echo %NOSUCH"},
           {"echo 100% done > f", "echo 100% done > f"},
           {"echo %DIR% 5% ; x", "echo C:\\src 5% &; x"},
           {"echo %nosuch%x", "echo x"},
           {"@echo off", "echo off"},
           {"x@y", "x@y"},
           {"@", "<null>"},
           {"", "<null>"}},
          expand);
}

TEST_F(Variables, DotsAndSemicolons) {
    check({{"cd ...", "cd ..\\.."},
           {"cd ....", "cd ..\\..\\.."},
           {"cd ..", "cd .."},
           {"cd a...", "cd a..."},
           {"...", "..\\.."},
           {"cd \"...\"", "cd \"...\""},
           {"dir ; ver", "dir &; ver"},
           {";ver", "&;ver"},
           {"dir;ver", "dir;ver"},
           {"echo \"a ; b\"", "echo \"a ; b\""},
           {"echo %dir% ;x", "echo C:\\src &;x"},
           {"echo %dir%;x", "echo C:\\src;x"}},
          expand);
    option_dots = 0;
    option_semicolon = 0;
    check({{"cd ...", "cd ..."}, {"dir ; ver", "dir ; ver"}}, expand);
}

TEST_F(Variables, TildeForms) {
    check({{"cd ~\\doc", "cd C:\\home\\me\\doc"},
           {"cd ~/doc/x", "cd C:\\home\\me\\doc\\x"},
           {"cd ~/a b/c", "cd C:\\home\\me\\a b/c"}, // conversion stops at the blank
           {"cd ~", "cd ~"},
           {"cd ~bob", "cd ~bob"},
           {"cd a~/x", "cd a~/x"},
           {"cd \"~/x\"", "cd \"~/x\""}},
          expand);
    option_tilda_without_root = 1;
    check(
        {{"cd ~", "cd C:\\home\\me"}, {"cd ~bob", "cd C:\\home\\me\\..\\bob"}, {"cd ~:", "cd ?:"}},
        expand);
    set_variable("SYSTEM_INI", "D:\\OS2\\OS2.INI");
    check({{"cd ~:", "cd D:"}, {"cd ~:\\x", "cd D:\\x"}}, expand);
    option_complete_tail_slash = '/';
    check({{"cd ~bob/x", "cd C:\\home\\me/../bob\\x"}}, expand);
    option_slash_to_backslash_after_tilda = 0;
    check({{"cd ~/doc/x", "cd C:\\home\\me/doc/x"}}, expand);
    option_single_quote = 1;
    check({{"cd '~/x' %dir%", "cd '~/x' C:\\src"}}, expand);
    option_tilda_home = 0;
    check({{"cd ~/x", "cd ~/x"}}, expand);
}

TEST_F(Variables, DoubleByteCharactersStayWhole) {
    test_support::EnvGuard env;
    env.prepare_code_pages("932,850");
    option_tilda_without_root = 1;
    // 0x81 0x7E is one character whose second byte has the value of "~"; 0x81 0x3B one with ";".
    check({{"cd \x81\x7e/x", "cd \x81\x7e/x"},
           {"echo \x81\x3b x", "echo \x81\x3b x"},
           {"echo \x81\x25%dir%", "echo \x81\x25"
                                  "C:\\src"}},
          expand);
}

} // namespace
} // namespace vosku
