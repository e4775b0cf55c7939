// The built-in lookup over the shell's table: shared handlers, lookup by case, installation.
#include "statement/builtin_lookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/options.h"
#include "builtins/builtin_table.h"
#include "exec/dispatch.h"

namespace vosku {
namespace {

class BuiltinTable : public ::testing::Test {
protected:
    const Command* find_builtin(TextSpan word, bool ignore_case) {
        return lookup.find(word, ignore_case);
    }

    BuiltinLookup lookup{builtin_commands()};
};

TEST_F(BuiltinTable, SharedHandlers) {
    auto handler = [this](const char* name) {
        return find_builtin(TextSpan(name, static_cast<int>(std::strlen(name))), false)->handler;
    };
    EXPECT_EQ(handler("call"), handler("source"));
    EXPECT_EQ(handler("cds"), handler("cd"));
    EXPECT_EQ(handler("chdir"), handler("cd"));
    EXPECT_EQ(handler("md"), handler("mkdir"));
    EXPECT_EQ(handler("rd"), handler("rmdir"));
}

TEST_F(BuiltinTable, LookupBySpanAndCase) {
    const char* line = "EXIT now";
    TextSpan upper(line, 4);
    EXPECT_EQ(find_builtin(upper, false), nullptr);
    ASSERT_NE(find_builtin(upper, true), nullptr);
    EXPECT_STREQ(find_builtin(upper, true)->name, "exit");
    EXPECT_EQ(find_builtin(TextSpan(line, 3), true), nullptr); // "EXI"
    EXPECT_EQ(find_builtin(TextSpan(), true), nullptr);

    int saved = shell_options.ignore_cases;
    shell_options.ignore_cases = 0;
    EXPECT_EQ(lookup.lookup(upper), nullptr);
    shell_options.ignore_cases = 1;
    EXPECT_NE(lookup.lookup(upper), nullptr);
    shell_options.ignore_cases = saved;
}

TEST_F(BuiltinTable, RepeatedLookupsAnswerEachWordAndCaseOnItsOwn) {
    // Consecutive lookups of equal, same-length and longer words, with the case rule changing.
    const struct {
        const char* word;
        bool ignore_case;
        const char* found; // null: not a built-in
    } cases[] = {
        {"echo", false, "echo"},
        {"echo", false, "echo"},
        {"ECHO", false, nullptr},
        {"ECHO", true, "echo"},
        {"ECHO", false, nullptr},
        {"echx", true, nullptr},
        {"echo", true, "echo"},
        {"echoes", true, nullptr},
        {"a-very-long-command-word", true, nullptr},
        {"cd", true, "cd"},
        {"cd", false, "cd"},
        // Words in turn, some sharing their length and first letter.
        {"let", false, "let"},
        {"exit", false, "exit"},
        {"echo", false, "echo"},
        {"let", false, "let"},
        {"exit", false, "exit"},
        {"EXIT", true, "exit"},
        {"exit", true, "exit"},
        {"echo", true, "echo"},
        {"lex", false, nullptr},
        {"let", false, "let"},
    };
    // Row order matters, since each lookup follows the one before it. "ECHO" gives null, then
    // echo, then null as the flag goes false, true, false, so an answer must not carry over to
    // another case rule.
    for (const auto& c : cases) {
        const Command* command =
            find_builtin(TextSpan(c.word, static_cast<int>(std::strlen(c.word))), c.ignore_case);
        if (c.found == nullptr) {
            EXPECT_EQ(command, nullptr) << c.word << " " << c.ignore_case;
        } else {
            ASSERT_NE(command, nullptr) << c.word << " " << c.ignore_case;
            EXPECT_STREQ(command->name, c.found);
        }
    }
}

// The hash and the answers kept of the last lookups are the lookup's cache of its table: every
// installation replaces what they answer.
TEST_F(BuiltinTable, InstallingATableReplacesWhatLookupsFind) {
    const TextSpan echo("echo", 4);
    ASSERT_NE(find_builtin(echo, false), nullptr); // the answer the last lookup keeps
    lookup.install({});
    EXPECT_EQ(find_builtin(echo, false), nullptr);
    EXPECT_TRUE(lookup.installed().empty());

    static const Command own[] = {{"echo", cmd_exit}};
    lookup.install(own);
    ASSERT_NE(find_builtin(echo, false), nullptr);
    EXPECT_EQ(find_builtin(echo, false)->handler, &cmd_exit);
    EXPECT_EQ(find_builtin(TextSpan("exit", 4), false), nullptr);

    lookup.install(builtin_commands());
    EXPECT_GE(lookup.installed().size(), 39u);
    EXPECT_NE(find_builtin(echo, false)->handler, &cmd_exit);
}

} // namespace
} // namespace vosku
