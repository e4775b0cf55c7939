// The environment in OS/2 form inside and in host form for children.
#include "platform/environment.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "tests/support/record_reset.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

using Environment = test_support::TempTree;

std::string child_value(HostEnvironment& environment, const std::string& name) {
    std::string prefix = name + "=";
    for (char* const* entry = environment.envp(); *entry; ++entry)
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) == 0) return *entry + prefix.size();
    return "<unset>";
}

TEST_F(Environment, RoundTripOfPathLists) {
    make_dir("bin");
    map_d();
    set_env("VOSKU_CODEPAGES", "850,437");
    set_env("VOSKU_CODEPAGE", nullptr);
    codepage_init();
    set_env("PATH", "/usr/bin:/bin");
    set_env("CDPATH", (":.:" + path("bin") + ":/").c_str());
    set_env("HOME", path("bin").c_str());
    set_env("OTHER", "/usr/bin:/bin");
    environment_init();
    EXPECT_STREQ(sys_getenv("PATH"), "C:\\usr\\bin;C:\\bin");
    EXPECT_STREQ(sys_getenv("CDPATH"), ";.;D:\\bin;C:\\");
    EXPECT_STREQ(sys_getenv("HOME"), "D:\\bin");
    EXPECT_STREQ(sys_getenv("OTHER"), "/usr/bin:/bin"); // byte for byte

    HostEnvironment child;
    EXPECT_EQ(child_value(child, "PATH"), "/usr/bin:/bin");
    EXPECT_EQ(child_value(child, "CDPATH"), ":.:" + path("bin") + ":/");
    EXPECT_EQ(child_value(child, "HOME"), path("bin"));
    EXPECT_EQ(child_value(child, "OTHER"), "/usr/bin:/bin");
    EXPECT_EQ(child_value(child, "VOSKU_CODEPAGE"), "850");
    EXPECT_EQ(child_value(child, "VOSKU_DRIVES"), "D=" + root);
}

TEST_F(Environment, ChangesActOnTheOs2Form) {
    map_d();
    set_env("PATH", nullptr); // both put back by the fixture
    set_env("VOSKU_TEST_A", nullptr);
    ASSERT_EQ(sys_putenv("PATH=D:\\bin;C:\\usr\\bin"), NO_ERROR);
    ASSERT_EQ(sys_setenv("VOSKU_TEST_A", "one"), NO_ERROR);
    ASSERT_EQ(sys_setenv("VOSKU_TEST_A", "two", false), NO_ERROR);
    EXPECT_STREQ(sys_getenv("VOSKU_TEST_A"), "one");
    ASSERT_EQ(sys_putenv("VOSKU_TEST_A="), NO_ERROR);
    EXPECT_STREQ(sys_getenv("VOSKU_TEST_A"), "");
    ASSERT_EQ(sys_putenv("VOSKU_TEST_A"), NO_ERROR);
    EXPECT_EQ(sys_getenv("VOSKU_TEST_A"), nullptr);
    EXPECT_EQ(sys_setenv("", "x"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(sys_setenv("A=B", "x"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(sys_putenv("=x"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(sys_unsetenv(""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(sys_getenv(nullptr), nullptr);

    bool found = false;
    for (char* const* entry = sys_environ(); *entry; ++entry)
        found = found || std::strcmp(*entry, "PATH=D:\\bin;C:\\usr\\bin") == 0;
    EXPECT_TRUE(found);
    HostEnvironment child;
    EXPECT_EQ(child_value(child, "PATH"), path("bin") + ":/usr/bin");
    EXPECT_EQ(child_value(child, "VOSKU_TEST_A"), "<unset>");
}

TEST_F(Environment, PwdAndOldpwdFollowTheWorkingDirectory) {
    make_dir("a");
    make_dir("b");
    map_d();
    set_env("PWD", "/inherited");
    set_env("OLDPWD", "/inherited/old");
    {
        HostEnvironment child;
        EXPECT_EQ(child_value(child, "PWD"), root);
        EXPECT_EQ(child_value(child, "OLDPWD"), "/inherited/old"); // no change yet
    }
    ASSERT_EQ(sys_chdir("D:\\a"), NO_ERROR);
    ASSERT_EQ(sys_chdir("D:\\b"), NO_ERROR);
    ASSERT_EQ(sys_chdir("D:\\b"), NO_ERROR); // no change: OLDPWD stays
    HostEnvironment child;
    EXPECT_EQ(child_value(child, "PWD"), path("b"));
    EXPECT_EQ(child_value(child, "OLDPWD"), path("a"));
    int pwd_entries = 0;
    for (char* const* entry = child.envp(); *entry; ++entry)
        pwd_entries += std::strncmp(*entry, "PWD=", 4) == 0;
    EXPECT_EQ(pwd_entries, 1);
}

TEST_F(Environment, HostFormWhileAnEmbeddedInterpreterRuns) {
    make_dir("bin");
    map_d();
    set_env("PATH", ("/usr/bin:" + path("bin")).c_str());
    set_env("HOME", path("bin").c_str());
    // Put back by the fixture: what the host form sets, and a variable the program sets.
    set_env("PWD", nullptr);
    set_env("VOSKU_CODEPAGE", nullptr);
    set_env("SET_BY_PROGRAM", nullptr);
    environment_init();
    {
        const EnvironmentForm host(true);
        EXPECT_EQ(std::string(sys_getenv("PATH")), "/usr/bin:" + path("bin"));
        EXPECT_EQ(std::string(sys_getenv("HOME")), path("bin"));
        EXPECT_EQ(std::string(sys_getenv("PWD")), root);
        ::setenv("SET_BY_PROGRAM", "1", 1);
        {
            const EnvironmentForm shell(false); // a call back into the shell
            EXPECT_STREQ(sys_getenv("PATH"), "C:\\usr\\bin;D:\\bin");
            ASSERT_EQ(sys_setenv("HOME", "C:\\usr"), NO_ERROR);
        }
        EXPECT_STREQ(sys_getenv("HOME"), "/usr");
        const EnvironmentForm again(true); // already in host form: nothing changes
        EXPECT_STREQ(sys_getenv("HOME"), "/usr");
    }
    EXPECT_STREQ(sys_getenv("PATH"), "C:\\usr\\bin;D:\\bin");
    EXPECT_STREQ(sys_getenv("HOME"), "C:\\usr");
    EXPECT_STREQ(sys_getenv("SET_BY_PROGRAM"), "1");
    EXPECT_EQ(sys_getenv("PWD"), nullptr); // made for the host form only
    EXPECT_EQ(sys_getenv("VOSKU_CODEPAGE"), nullptr);
}

// The host form is made once for each state and shared while nothing changes; a change of a
// variable, of the working directory or of another drive's directory is seen by the next one,
// and one made before keeps what it had.
TEST_F(Environment, TheHostFormFollowsEveryChange) {
    make_dir("sub");
    map_d();
    ASSERT_EQ(set_current_drive('C'), NO_ERROR);
    set_env("VOSKU_TEST_B", "one");
    set_env("PATH", "D:bin");
    HostEnvironment first;
    HostEnvironment again;
    EXPECT_EQ(first.envp(), again.envp());
    EXPECT_EQ(child_value(first, "PATH"), path("bin"));
    set_env("VOSKU_TEST_B", "two");
    HostEnvironment changed;
    EXPECT_EQ(child_value(first, "VOSKU_TEST_B"), "one");
    EXPECT_EQ(child_value(changed, "VOSKU_TEST_B"), "two");
    ASSERT_EQ(sys_chdir("D:\\sub"), NO_ERROR); // D: is not the current drive
    HostEnvironment other_drive;
    EXPECT_EQ(child_value(other_drive, "PATH"), path("sub/bin"));
    const std::string pwd = child_value(other_drive, "PWD");
    ASSERT_EQ(set_current_drive('D'), NO_ERROR);
    HostEnvironment moved;
    EXPECT_EQ(child_value(moved, "PWD"), path("sub"));
    EXPECT_EQ(child_value(other_drive, "PWD"), pwd);
}

// The counts that values derived from the environment are kept against go up with every route
// that changes it, the record's reset too: never back to a count they had.
TEST_F(Environment, GenerationsFollowEveryChange) {
    set_env("PATH", "/usr/bin:/bin"); // in host form, as environment_init takes it
    set_env("HOME", root.c_str());
    set_env("VOSKU_TEST_G", nullptr);
    set_env("VOSKU_TEST_OTHER", nullptr);
    unsigned long last = environment_generation();
    unsigned long last_of_g = variable_generation("VOSKU_TEST_G");
    // Each step changes the environment by one route; `for_g` tells whether it reaches
    // VOSKU_TEST_G's own count.
    auto step = [&](const char* route, bool for_g) {
        EXPECT_GT(environment_generation(), last) << route;
        last = environment_generation();
        const unsigned long now_of_g = variable_generation("VOSKU_TEST_G");
        if (for_g)
            EXPECT_GT(now_of_g, last_of_g) << route;
        else
            EXPECT_EQ(now_of_g, last_of_g) << route;
        last_of_g = now_of_g;
    };
    ASSERT_EQ(sys_setenv("VOSKU_TEST_G", "1"), NO_ERROR);
    step("sys_setenv", true);
    ASSERT_EQ(sys_putenv("VOSKU_TEST_G=2"), NO_ERROR);
    step("sys_putenv", true);
    ASSERT_EQ(sys_unsetenv("VOSKU_TEST_G"), NO_ERROR);
    step("sys_unsetenv", true);
    ASSERT_EQ(sys_setenv("VOSKU_TEST_OTHER", "1"), NO_ERROR);
    step("another variable", false);
    ::setenv("VOSKU_TEST_G", "3", 1);
    environment_changed();
    step("a change by other means", true);
    environment_init();
    step("the conversion", true);
    {
        const EnvironmentForm host(true);
        step("to the host form", true);
    }
    step("back to the OS/2 form", true);
    ASSERT_TRUE(test_support::reset_record("platform/environment"));
    step("the record's reset", true);
    ::unsetenv("VOSKU_TEST_G");
    environment_changed();
    step("a change after the reset", true);
}

// The host form is a cache of the environment, the working directory, the drives' directories
// and the code page: a change of any of them by any route is in the next one made.
TEST_F(Environment, TheHostFormFollowsItsOwnersByEveryRoute) {
    set_env("VOSKU_CODEPAGES", "850,437");
    set_env("VOSKU_CODEPAGE", nullptr);
    codepage_init();
    set_env("VOSKU_TEST_H", "one");
    {
        HostEnvironment child;
        EXPECT_EQ(child_value(child, "VOSKU_CODEPAGE"), "850");
    }
    ASSERT_EQ(DosSetProcessCp(437), NO_ERROR);
    {
        HostEnvironment child;
        EXPECT_EQ(child_value(child, "VOSKU_CODEPAGE"), "437");
    }
    ::setenv("VOSKU_TEST_H", "two", 1); // behind the layer's back, then told
    environment_changed();
    {
        HostEnvironment child;
        EXPECT_EQ(child_value(child, "VOSKU_TEST_H"), "two");
    }
    ASSERT_TRUE(test_support::reset_record("platform/environment"));
    ASSERT_EQ(sys_setenv("VOSKU_TEST_H", "three"), NO_ERROR);
    {
        HostEnvironment child;
        EXPECT_EQ(child_value(child, "VOSKU_TEST_H"), "three");
        EXPECT_EQ(child_value(child, "VOSKU_CODEPAGE"), "437");
    }
}

TEST_F(Environment, PathListConversionKeepsWhatItCannotConvert) {
    map_d();
    EXPECT_EQ(path_list_to_host("D:\\x;relative;;Q:\\nodrive"),
              path("x") + ":relative::Q:\\nodrive");
    EXPECT_EQ(path_list_to_os2((path("x") + ":relative::/").c_str()), "D:\\x;relative;;C:\\");
    EXPECT_EQ(path_list_to_host(nullptr), "");
    EXPECT_EQ(path_list_to_os2(""), "");
}

} // namespace
} // namespace vosku
