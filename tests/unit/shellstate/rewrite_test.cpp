// Pass 5 line by line: background prefixes under each option, start options, separators, the
// script option, and carets, with scripts in a temporary SCRIPTPATH directory.
#include "shellstate/rewrite.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/options.h"
#include "builtins/builtin_table.h"
#include "session/local_variables.h"
#include "shellstate/script_cache.h"
#include "statement/session.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class Rewrite : public test_support::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        write("s/tool", "#!/usr/bin/perl -w\nprint 1;\n");
        write("s/batch.cmd", "@echo off\n");
        write("s/prog", "#!/bin/sh\n", true);
        write("s/which", "#!/bin/sh\n", true); // a built-in's name: the built-in wins
        session.variables.set("SCRIPTPATH", "s");
        script_cache_clear();
    }
    void TearDown() override {
        shell_options.amp_start = 1;
        shell_options.amp_detach = 0;
        shell_options.auto_close = 1;
        shell_options.script = 1;
        shell_options.script_cache = 1;
        shell_options.ignore_cases = 1;
        script_cache_clear();
        TempTree::TearDown();
    }
    void write(const char* name, const char* text, bool executable = false) {
        if (executable)
            make_program(name, text);
        else
            make_file(name, text);
    }
    std::string rewrite(const char* line) {
        HeapString out = rewrite_commands(session, line);
        return out ? out.get() : "<null>";
    }
    void check(const std::vector<std::pair<const char*, const char*>>& cases) {
        for (const auto& [line, expected] : cases)
            EXPECT_EQ(rewrite(line), expected) << line;
    }

    Session session{builtin_commands()};
};

TEST_F(Rewrite, BackgroundTestWithTheDefaultOptions) {
    check({
        {"copy a b &", "start copy a b &"},
        {"copy a b & ", "start copy a b & "},
        {"a && b", "a && b"},
        {"a &; b", "a & b"},
        {"a & & b", "a & & b"},
        {"a > x &", "start a > x &"},
        {"a >&2", "a >&2"},
        {"a 2>&1 | b &", "a 2>&1 | start b &"},
        {"a \"x & y\"", "a \"x & y\""},
        {"a \"x & y", "a \"x & y"},
        {"echo x^&y", "echo x^&y"},
        {"a & b & c", "start a & start b & c"},
        {"  a  &", "  start a  &"},
        {"dir |& more", "dir 2>&1 | more"},
        {"a||b", "a||b"},
        {"&", "&"},
    });
}

TEST_F(Rewrite, StartOptionsForWindowCompatibleProgramsAndCommandFiles) {
    write("bin/wprog", "", true);
    std::string line = path("bin/wprog") + " &";
    std::string converted = line;
    for (char& c : converted)
        if (c == '/') c = '\\';
    EXPECT_EQ(rewrite(line.c_str()), "start /C /F " + converted);
    EXPECT_EQ(rewrite("batch x &"), "start /C /F batch x &");
    EXPECT_EQ(rewrite("prog &"), "start /C /F \\bin\\sh s/prog  &");
    shell_options.auto_close = 0;
    EXPECT_EQ(rewrite("batch x &"), "start batch x &");
    shell_options.amp_detach = 1;
    EXPECT_EQ(rewrite("batch x &"), "detach batch x &");
    shell_options.auto_close = 1;
    EXPECT_EQ(rewrite("batch x &"), "detach batch x &") << "detach takes no start options";
    shell_options.amp_detach = 0;
    shell_options.amp_start = 0;
    EXPECT_EQ(rewrite("batch x &"), "batch x &");
}

TEST_F(Rewrite, ScriptsClassesAndBuiltinWords) {
    session.variables.set("SCRIPTDRIVE", "D:whatever");
    check({
        {"tool a", "D:\\usr\\bin\\perl -w s/tool  a"},
        {"tool a", "D:\\usr\\bin\\perl -w s/tool  a"}, // now from the cache
        {"Hello.class a b", "java Hello  a b"},
        {"pkg/.class", "pkg\\.class"}, // a name of only an extension is no class
        {"cd /d", "cd /d"},
        {"which x/y", "which x/y"},
        {"  cd a/b  ", "  cd a/b  "}, // leading and trailing blanks kept
        {"CD/x", "CD\\x"},
        {"sub/cmd x/y", "sub\\cmd x/y"},
        {"\"sub/cmd\" x", "\"sub/cmd\" x"},
    });
    ASSERT_NE(script_cache_lookup("tool"), nullptr);
    EXPECT_STREQ(script_cache_lookup("tool")->interpreter, "D:\\usr\\bin\\perl -w");
    session.variables.set("JAVAOPT", "-Xmx64m");
    EXPECT_EQ(rewrite("Hello.CLASS"), "java -Xmx64m Hello ");
}

TEST_F(Rewrite, ScriptOptionOffCopiesEveryWordAsTyped) {
    shell_options.script = 0;
    check({
        {"tool a", "tool a"},
        {"sub/cmd x", "sub/cmd x"},
        {"Hello.class", "Hello.class"},
        {"batch &", "start batch &"},
        {"a |& b", "a 2>&1 | b"},
    });
}

TEST_F(Rewrite, CacheOffReadsTheScriptEachTime) {
    shell_options.script_cache = 0;
    EXPECT_EQ(rewrite("prog x"), "\\bin\\sh s/prog  x");
    EXPECT_EQ(script_cache_lookup("prog"), nullptr);
}

TEST_F(Rewrite, RandomLinesAreRewrittenAndOnlyAnEmptyOneIsDropped) {
    const char alphabet[] = "ab &|;>\"^/\\.\x81\x82";
    std::mt19937 random(11);
    // Each command word is searched on disk, so fewer rounds than for the other passes.
    for (int round = 0; round < 400; ++round) {
        std::string line;
        const int length = static_cast<int>(random() % 30);
        for (int i = 0; i < length; ++i)
            line += alphabet[random() % (sizeof alphabet - 1)];
        HeapString out = rewrite_commands(session, line.c_str());
        EXPECT_EQ(out == nullptr, line.empty()) << line;
    }
}

} // namespace
} // namespace vosku
