// The caches of the session's records follow what they cache by every route that changes it: the
// values the local variables keep (COLUMNS, LINES and the prompt's), the screen size, the kept
// form of the current directory.
#include "session/current_directory.h"
#include "session/local_variables.h"
#include "session/screen_size.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

std::string text(const char* value) {
    return value != nullptr ? value : "<unset>";
}

// Every route that changes COLUMNS, as `let`, `set`, `mode`, a foreach loop and an embedded
// interpreter take them, and what the kept value is after each.
TEST(KeptVariables, FollowEveryChangeOfTheirVariable) {
    test_support::EnvGuard env;
    env.unset("COLUMNS");
    LocalVariables variables;
    const auto kept = [&variables] { return text(variables.kept(LocalVariables::kept_columns)); };
    EXPECT_EQ(kept(), "<unset>");
    env.set("COLUMNS", "100"); // `set COLUMNS=100`
    EXPECT_EQ(kept(), "100");
    variables.set("columns", "120"); // `let columns=120`: the local one wins, the name upper-cased
    EXPECT_EQ(kept(), "120");
    variables.set("COLUMNS", "7"); // a shorter value, written where the old one was
    EXPECT_EQ(kept(), "7");
    variables.set("COLUMNS", "a much longer value than the one before it");
    EXPECT_EQ(kept(), "a much longer value than the one before it");
    env.set("COLUMNS", "90"); // the environment changes under the local variable
    EXPECT_EQ(kept(), "a much longer value than the one before it");
    variables.set("COLUMNS", nullptr); // `let COLUMNS=`: the environment's shows again
    EXPECT_EQ(kept(), "90");
    std::string entry = "COLUMNS=66"; // `mode co66` puts its text into the environment
    ASSERT_EQ(sys_putenv(entry.data()), NO_ERROR);
    EXPECT_EQ(kept(), "66");
    env.unset("COLUMNS");
    EXPECT_EQ(kept(), "<unset>");
    // An embedded interpreter changes the process environment itself and says so.
    ASSERT_EQ(::setenv("COLUMNS", "55", 1), 0);
    environment_changed();
    EXPECT_EQ(kept(), "55");
    env.restore();
    // Another variable's changes leave the kept value as it is.
    variables.set("LINES", "40");
    env.set("OTHER_VARIABLE_OF_THE_TEST", "x");
    EXPECT_EQ(kept(), text(sys_getenv("COLUMNS")));
    EXPECT_EQ(text(variables.kept(LocalVariables::kept_lines)), "40");
}

TEST(KeptVariables, EachKeptNameIsItsOwn) {
    test_support::EnvGuard env;
    for (const char* name : {"VOSKUPROMPT", "PROMPT", "COLUMNS", "LINES"})
        env.unset(name);
    LocalVariables variables;
    variables.set("VOSKUPROMPT", "a");
    env.set("PROMPT", "b");
    variables.set("LINES", "30");
    EXPECT_EQ(text(variables.kept(LocalVariables::kept_voskuprompt)), "a");
    EXPECT_EQ(text(variables.kept(LocalVariables::kept_prompt)), "b");
    EXPECT_EQ(text(variables.kept(LocalVariables::kept_columns)), "<unset>");
    EXPECT_EQ(text(variables.kept(LocalVariables::kept_lines)), "30");
    variables.set("voskuprompt", nullptr);
    env.unset("PROMPT");
    EXPECT_EQ(text(variables.kept(LocalVariables::kept_voskuprompt)), "<unset>");
    EXPECT_EQ(text(variables.kept(LocalVariables::kept_prompt)), "<unset>");
    EXPECT_EQ(text(variables.kept(LocalVariables::kept_lines)), "30");
}

// Standard output on /dev/null while the screen's record first asks about it, as in a pipe: only
// COLUMNS and LINES give the size.
class ScreenSizeOfAPipe : public ::testing::Test {
protected:
    void SetUp() override {
        env.unset("COLUMNS");
        env.unset("LINES");
        std::fflush(stdout);
        const int saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ASSERT_GE(saved, 0);
        ASSERT_GE(null, 0);
        ::dup2(null, 1);
        ::close(null);
        screen.refresh(variables);
        ::dup2(saved, 1);
        ::close(saved);
    }
    std::string size() {
        screen.refresh(variables);
        return std::to_string(screen.columns()) + "x" + std::to_string(screen.lines());
    }

    test_support::EnvGuard env;
    LocalVariables variables;
    ScreenState screen;
};

TEST_F(ScreenSizeOfAPipe, FollowsColumnsAndLinesByEveryRoute) {
    EXPECT_EQ(size(), "80x25");
    env.set("COLUMNS", "132");
    EXPECT_EQ(size(), "132x25");
    variables.set("lines", "50");
    EXPECT_EQ(size(), "132x50");
    variables.set("COLUMNS", "100");
    EXPECT_EQ(size(), "100x50");
    env.set("COLUMNS", "90"); // under the local one
    EXPECT_EQ(size(), "100x50");
    variables.set("COLUMNS", nullptr);
    EXPECT_EQ(size(), "90x50");
    variables.set("LINES", "1"); // not above 1: the default
    EXPECT_EQ(size(), "90x25");
    variables.set("LINES", "junk");
    EXPECT_EQ(size(), "90x25");
    variables.set("LINES", nullptr);
    std::string entry = "LINES=60";
    ASSERT_EQ(sys_putenv(entry.data()), NO_ERROR);
    EXPECT_EQ(size(), "90x60");
    env.unset("LINES");
    EXPECT_EQ(size(), "90x25");
    // `mode` and `-g` set a size; the next line takes it from the variables again, as they set
    // COLUMNS and LINES too.
    screen.set(200, 100);
    EXPECT_EQ(std::to_string(screen.columns()) + "x" + std::to_string(screen.lines()), "200x100");
    EXPECT_EQ(size(), "90x25");
    env.restore();
}

// Each test in a tree of its own, the current directory of drive C:.
class DirectoryForm : public test_support::TempTree {
protected:
    std::string form() {
        char buffer[directory_buffer_size];
        directories.kept_current_directory(buffer);
        return buffer;
    }
    // The last component of the form.
    std::string last() {
        const std::string all = form();
        return all.substr(all.rfind('/') + 1);
    }
    // Renames an entry of the tree as another program would.
    void rename(const char* from, const char* to) {
        ASSERT_EQ(std::rename(path(from).c_str(), path(to).c_str()), 0);
    }

    DirectoryState directories;
};

// The form is found again whenever the directory the drive keeps, or the host directory the
// drive stands for, is another than the last time; the drives' generation and the code page only
// tell when to look. A directory renamed by another program keeps the case it was found with
// until then.
TEST_F(DirectoryForm, FollowsTheCurrentDirectoryOfEveryDrive) {
    make_dir("Work");
    make_dir("other");
    map_d(); // D: is the tree too
    const auto on_c = [this](const char* name) { return "C:" + root + "/" + name; };
    ASSERT_EQ(sys_chdir_drive(on_c("work").c_str()), NO_ERROR);
    EXPECT_EQ(form(), on_c("Work"));
    // Another drive and its directory, then the first drive again.
    ASSERT_EQ(set_current_drive('D'), NO_ERROR);
    ASSERT_EQ(sys_chdir_drive("D:\\OTHER"), NO_ERROR);
    EXPECT_EQ(form(), "D:/other");
    ASSERT_EQ(set_current_drive('C'), NO_ERROR);
    EXPECT_EQ(form(), on_c("Work"));
    // Another program renames the directory: the form found stays.
    rename("Work", "WORK");
    EXPECT_EQ(last(), "Work");
    // A change of directory, and back.
    ASSERT_EQ(sys_chdir_drive(on_c("other").c_str()), NO_ERROR);
    EXPECT_EQ(last(), "other");
    ASSERT_EQ(sys_chdir_drive(on_c("work").c_str()), NO_ERROR);
    EXPECT_EQ(last(), "WORK");
    // Another code page names the same directory: the form found stays.
    rename("WORK", "work");
    const ULONG page = process_code_page();
    ASSERT_EQ(DosSetProcessCp(page == 437 ? 850 : 437), NO_ERROR);
    EXPECT_EQ(last(), "WORK");
    ASSERT_EQ(DosSetProcessCp(page), NO_ERROR);
}

} // namespace
} // namespace vosku
