// The prompt's date and time codes, and the current-directory services: letter case from the
// disk, the home-relative form, cutting at the buffer size.
#include "editor/prompt.h"
#include "session/current_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "platform/files.h"
#include "session/local_variables.h"
#include "statement/session.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

// Each test in a directory of its own, the current one of its drive, with a session of its own.
class Prompt : public test_support::TempTree {
protected:
    std::string expand(const char* template_text, bool* status_line = nullptr) {
        PromptResult result;
        EXPECT_EQ(expand_prompt(session, result, template_text), 0);
        if (status_line != nullptr) *status_line = result.status_line;
        return result.text ? result.text.get() : "<null>";
    }

    Session session;
};

TEST_F(Prompt, DateAndTimeAreLocalWithLeadingZeros) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::time_t before = std::time(nullptr);
        std::string text = expand("$d $T");
        std::time_t after = std::time(nullptr);
        if (before != after) continue; // a second boundary passed: try again
        char expected[64];
        std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", std::localtime(&before));
        EXPECT_EQ(text, expected);
        return;
    }
    FAIL() << "the clock kept moving";
}

TEST_F(Prompt, EmptyTextsAndTheStatusFlag) {
    bool status_line = true;
    EXPECT_EQ(expand("", &status_line), "<null>");
    EXPECT_FALSE(status_line);
    EXPECT_EQ(expand("$x$Zq"), "<null>");
    EXPECT_EQ(expand("$"), "<null>");
    EXPECT_EQ(expand("ab$Z"), "ab");
    EXPECT_EQ(expand("$i", &status_line).rfind("\x1b[1A\x1b[1B\x1b[s", 0), 0u);
    EXPECT_TRUE(status_line);
    expand("$p", &status_line);
    EXPECT_FALSE(status_line); // not left over from the earlier expansion
    // An unclosed "${" still restores the cursor.
    std::string text = expand("${c", &status_line);
    EXPECT_TRUE(status_line);
    EXPECT_EQ(text.substr(text.size() - 6), "\x1b[K\x1b[u");
}

TEST_F(Prompt, HomeRelative) {
    struct Case {
        const char* home;
        const char* directory;
        const char* expected;
    } cases[] = {
        {"c:\\home\\user", "C:/home/user/src", "~/src"},
        {"c:\\home\\u", "C:/home/user/src", "~ser/src"},
        {"C:/HOME/USER", "C:/home/user", "~"},
        {"c:\\home\\user", "C:/home", nullptr},
        {"D:\\x", "C:/x", nullptr},
        {"", "C:/x", nullptr},
        {nullptr, "C:/x", nullptr},
    };
    for (const Case& c : cases) {
        session.variables.set("HOME", c.home);
        HeapString result = home_relative(session.variables, c.directory);
        if (c.expected == nullptr) {
            EXPECT_FALSE(result) << c.home << " " << c.directory;
        } else {
            ASSERT_TRUE(result) << c.home << " " << c.directory;
            EXPECT_STREQ(result.get(), c.expected);
        }
    }
}

// The template the loops expand: VOSKUPROMPT before PROMPT before "$p$g", local variables before
// the environment's, following each of them however it changes.
TEST_F(Prompt, TheTemplateFollowsItsVariables) {
    for (const char* name : {"VOSKUPROMPT", "PROMPT"})
        set_env(name, nullptr);
    LocalVariables& variables = session.variables;
    const auto current = [&variables] { return std::string(prompt_template(variables)); };
    EXPECT_EQ(current(), "$p$g");
    set_env("PROMPT", "env> ");
    EXPECT_EQ(current(), "env> ");
    variables.set("prompt", "local> ");
    EXPECT_EQ(current(), "local> ");
    set_env("VOSKUPROMPT", "v-env> ");
    EXPECT_EQ(current(), "v-env> ");
    variables.set("VoskuPrompt", "v-local> ");
    EXPECT_EQ(current(), "v-local> ");
    variables.set("VOSKUPROMPT", "v-local again> ");
    EXPECT_EQ(current(), "v-local again> ");
    variables.set("VOSKUPROMPT", nullptr);
    EXPECT_EQ(current(), "v-env> ");
    set_env("VOSKUPROMPT", nullptr);
    EXPECT_EQ(current(), "local> ");
    variables.set("PROMPT", nullptr);
    EXPECT_EQ(current(), "env> ");
    set_env("PROMPT", nullptr);
    EXPECT_EQ(current(), "$p$g");
}

TEST_F(Prompt, TrueCaseFromTheDisk) {
    make_dir("OS2/Apps");
    make_dir("OS2/apps2");
    std::string os2 = "C:" + root;
    char buffer[512];
    true_case_path((os2 + "//os2\\APPS/").c_str(), buffer, sizeof buffer);
    std::string expected = os2 + "\\OS2\\Apps";
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_STREQ(buffer, expected.c_str());
    // A component that names nothing stays as typed; a wildcard never picks another name.
    true_case_path((os2 + "/os2/nothing/x").c_str(), buffer, sizeof buffer);
    EXPECT_STREQ(buffer + expected.size() - 9, "\\OS2\\nothing\\x");
    true_case_path((os2 + "/os2/app*").c_str(), buffer, sizeof buffer);
    EXPECT_STREQ(buffer + expected.size() - 9, "\\OS2\\app*");
    // A small buffer cuts the text and stays terminated.
    char small[8];
    char* end = true_case_path((os2 + "/os2").c_str(), small, sizeof small);
    EXPECT_EQ(end, small + 7);
    EXPECT_EQ(std::strlen(small), 7u);

    ASSERT_EQ(sys_chdir_drive((os2 + "/os2/apps").c_str()), 0u);
    char directory[directory_buffer_size];
    current_directory(directory);
    EXPECT_EQ(std::string(directory), os2 + "/OS2/Apps");
    long_name_path(directory);
    EXPECT_EQ(std::string(directory), os2 + "/OS2/Apps");
    ASSERT_EQ(sys_chdir_drive("C:\\"), 0u);
    current_directory(directory);
    EXPECT_STREQ(directory, "C:/");
    long_name_path(directory);
    EXPECT_STREQ(directory, "C:/");
}

} // namespace
} // namespace vosku
