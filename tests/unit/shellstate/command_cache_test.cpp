// The command-name cache: which files of PATH, SCRIPTPATH and CLASSPATH it takes, its order
// without letter case, refused duplicates, and its storage blocks.
#include "shellstate/command_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "session/local_variables.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class CommandCache : public test_support::TempTree {
protected:
    void TearDown() override {
        clear_command_cache();
        TempTree::TearDown();
    }
    void touch(const std::string& name, bool executable = false) {
        if (executable)
            make_program(name, "x");
        else
            make_file(name, "x");
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const CommandName* n = command_cache_first(); n != nullptr; n = n->next) {
            EXPECT_EQ(n->length, std::char_traits<char>::length(n->name));
            out.emplace_back(n->name);
        }
        return out;
    }

    LocalVariables variables;
};

TEST_F(CommandCache, TakesRunnableNamesInCaseInsensitiveOrder) {
    for (const char* f :
         {"p1/B.EXE", "p1/a.cmd", "p1/notes.txt", "p1/data", "p1/old.com~", "p1/.hidden.exe",
          "p2/A.CMD", "p2/zz.Com", "s/zeta", "s/Alpha~", "s/b.exe", "c/Main.class", "c/Other.txt"})
        touch(f);
    touch("p1/tool", true);
    make_dir("p2/dir.exe");
    variables.set("PATH", "p1;p2;nothing");
    variables.set("SCRIPTPATH", "s\\");
    variables.set("CLASSPATH", "c");
    EXPECT_EQ(command_cache_names(), 0);
    rebuild_command_cache(variables);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"a.cmd", "B.EXE", "Main.class", "tool", "zeta", "zz.Com"}));
    EXPECT_EQ(command_cache_names(), 8) << "A.CMD and b.exe were offered and refused";
    EXPECT_EQ(command_cache_bytes(), 1028);
    clear_command_cache();
    EXPECT_EQ(command_cache_names(), 0);
    EXPECT_EQ(command_cache_bytes(), 0);
    EXPECT_EQ(command_cache_first(), nullptr);
}

TEST_F(CommandCache, ManyNamesFillFurtherBlocksAndStaySorted) {
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        std::string name = "cmd" + std::to_string((i * 7919) % 1000) + std::string(20, 'x');
        touch("s/" + name);
        expected.push_back(name);
    }
    variables.set("PATH", "nothing");
    variables.set("SCRIPTPATH", "s");
    rebuild_command_cache(variables);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(command_cache_bytes() % 1028, 0);
    EXPECT_GE(command_cache_bytes(), 300L * 24) << "the names take their room in the blocks";
    rebuild_command_cache(variables);
    EXPECT_EQ(names(), expected) << "a rebuild starts from an empty cache";
}

TEST_F(CommandCache, OrderIsFirstLettersThenWholeNamesWithoutCase) {
    EXPECT_LT(compare_command_names("apple", "Banana"), 0);
    EXPECT_GT(compare_command_names("b", "A"), 0);
    EXPECT_EQ(compare_command_names("Make.exe", "make.EXE"), 0);
    EXPECT_LT(compare_command_names("ab", "abc"), 0);
    EXPECT_LT(compare_command_names("A_", "aa"), 0) << "'_' sorts before folded 'a'";
}

} // namespace
} // namespace vosku
