// The environment in OS/2 form inside and in host form for children.
#include "platform/environment.h"

#include <cstring>
#include <string>

#include "platform/codepage.h"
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
