// The built-in table: its entries in their listed order, shared handlers, lookup by case.
#include "exec/builtin_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/options.h"

namespace vosku {
namespace {

// Checks the table of built-in commands: its order, the handlers that several names share, and the
// two ways to look a word up. find_builtin takes the case rule as an argument, while
// lookup_builtin follows the global option_ignore_cases. The last test repeats lookups in a chosen
// order, so that no answer may depend on the one before it.
TEST(BuiltinTable, EntriesInListedOrder) {
    const char* const names[] = {
        "alias", "cache", "chcp",   "bind",  "bindkey", "call",    "cd",      "cds",   "chdir",
        "dirs",  "echo",  "exec",   "exit",  "foreach", "history", "hotkey",  "lecho", "let",
        "ls",    "md",    "mode",   "mkdir", "open",    "option",  "pwd",     "popd",  "pushd",
        "rem",   "rd",    "rehash", "rmdir", "set",     "source",  "unalias", "ver",   "which",
    };
    // Ties the list to the table's size at compile time, so adding or removing a built-in does not
    // build until this list is changed too.
    static_assert(sizeof names / sizeof names[0] == builtin_count);
    for (int i = 0; i < builtin_count; ++i) {
        EXPECT_STREQ(builtin_commands[i].name, names[i]);
        EXPECT_NE(builtin_commands[i].handler, nullptr) << names[i];
    }
}

TEST(BuiltinTable, SharedHandlers) {
    auto handler = [](const char* name) {
        // The result is dereferenced at once, so the names given here must be in the table in
        // exactly this spelling.
        return find_builtin(TextSpan(name, static_cast<int>(std::strlen(name))), false)->handler;
    };
    EXPECT_EQ(handler("call"), handler("source"));
    EXPECT_EQ(handler("cds"), handler("cd"));
    EXPECT_EQ(handler("chdir"), handler("cd"));
    EXPECT_EQ(handler("md"), handler("mkdir"));
    EXPECT_EQ(handler("rd"), handler("rmdir"));
}

TEST(BuiltinTable, LookupBySpanAndCase) {
    const char* line = "EXIT now";
    // The span covers "EXIT" inside a longer line with no zero byte after it, so the lookup has to
    // go by length.
    TextSpan upper(line, 4);
    EXPECT_EQ(find_builtin(upper, false), nullptr);
    ASSERT_NE(find_builtin(upper, true), nullptr);
    EXPECT_STREQ(find_builtin(upper, true)->name, "exit");
    EXPECT_EQ(find_builtin(TextSpan(line, 3), true), nullptr); // "EXI"
    EXPECT_EQ(find_builtin(TextSpan(), true), nullptr);

    // The option is global, so its value is put back for the tests that follow.
    int saved = option_ignore_cases;
    option_ignore_cases = 0;
    EXPECT_EQ(lookup_builtin(upper), nullptr);
    option_ignore_cases = 1;
    EXPECT_NE(lookup_builtin(upper), nullptr);
    option_ignore_cases = saved;
}

TEST(BuiltinTable, RepeatedLookupsAnswerEachWordAndCaseOnItsOwn) {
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
    };
    // Row order matters. "ECHO" is refused, found and refused again as only the flag changes, so
    // an answer remembered by word alone would fail. "echx" then has the length of the word just
    // looked up, and "echoes" begins with one just found.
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

} // namespace
} // namespace vosku
