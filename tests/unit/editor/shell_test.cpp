// Reading whole command lines: continuation, blank lines, end of input, recall and the vz search,
// with the keys coming through the keyboard from a pipe and the drawing going to memory.
#include "editor/shell.h"

#include "base/options.h"
#include "editor/functions.h"
#include "editor/keysets.h"
#include "shellstate/recall_list.h"
#include "statement/session.h"
#include "tests/support/env_guard.h"
#include "tests/support/stdin_pipe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vosku {
namespace {

class ReadCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(install_keyset("vosku"));
        out_ = open_memstream(&drawn_, &drawn_size_);
        recall_list().clear();
    }

    void TearDown() override {
        std::fclose(out_);
        std::free(drawn_);
        recall_list().clear();
        shell_options.ctrl_d_eof = 0;
    }

    // The keys the next reads get; after them the keyboard is at end of input.
    void keys(const std::string& bytes) { stdin_.feed(bytes); }

    // One read_command with the prompt "$ "; the text read, or "<none>".
    int read(std::string& text) {
        Shell shell(session_, out_);
        HeapString result;
        int n = shell.read_command("$ ", ">", &result);
        text = result ? result.get() : "<none>";
        return n;
    }

    static void remember(const char* line) { recall_list().add(line, std::strlen(line)); }

    test_support::StdinPipe stdin_;
    Session session_;
    std::FILE* out_ = nullptr;
    char* drawn_ = nullptr;
    size_t drawn_size_ = 0;
};

TEST_F(ReadCommand, ContinuedLinesAreJoinedAndRecordedOnce) {
    keys("echo a^\rb\r");
    std::string text;
    EXPECT_EQ(read(text), 8);
    EXPECT_EQ(text, "echo a\nb");
    ASSERT_NE(recall_list().newest(), nullptr);
    EXPECT_STREQ(recall_list().newest()->text, "echo a\nb");
    EXPECT_EQ(recall_list().newest()->older, nullptr);
}

TEST_F(ReadCommand, BlankLinesAndEndOfInput) {
    keys("   \r");
    std::string text;
    EXPECT_EQ(read(text), 0);
    EXPECT_EQ(text, "<none>");
    EXPECT_EQ(recall_list().newest(), nullptr);
    keys("a^\r  \r"); // a blank continuation line ends the joining, its blanks kept
    EXPECT_EQ(read(text), 4);
    EXPECT_EQ(text, "a\n  ");
    keys("x^\r\x03"); // Ctrl-C in a continuation line
    EXPECT_EQ(read(text), EDIT_ABORT);
    keys("x");
    EXPECT_EQ(read(text), EDIT_EOF);
}

TEST_F(ReadCommand, CtrlDOnAnEmptyLine) {
    keys("\x04x\r");
    std::string text;
    EXPECT_EQ(read(text), 1);
    EXPECT_EQ(text, "x");
    shell_options.ctrl_d_eof = 1;
    keys("\x04x\r");
    EXPECT_EQ(read(text), EDIT_EOF);
    keys("ab\x02\x02\x04\r"); // in the line it deletes
    EXPECT_EQ(read(text), 1);
    EXPECT_EQ(text, "b");
}

TEST_F(ReadCommand, DoubleByteCharacters) {
    test_support::EnvGuard env;
    env.prepare_code_pages("932,850");
    std::string text;
    keys("x\x81\x5e\r"); // the second byte of the character is a "^": no continuation
    EXPECT_EQ(read(text), 3);
    EXPECT_EQ(text, "x\x81\x5e");
    keys("\x82\xa0z\x1b[H\x1b[2~y\r"); // overwrite: "y" replaces both bytes
    EXPECT_EQ(read(text), 2);
    EXPECT_EQ(text, "yz");
    keys("ab\x1b[H\x7f\r"); // Backspace at the start deletes under the cursor
    EXPECT_EQ(read(text), 1);
    EXPECT_EQ(text, "b");
}

TEST_F(ReadCommand, RecallSkipsRunsOfIdenticalLines) {
    for (const char* line : {"c", "b", "b", "a"})
        remember(line);
    Shell shell(session_, out_);
    shell.reset();
    std::string shown;
    for (int i = 0; i < 5; ++i) {
        ed::previous_history(shell);
        shown += std::string(shell.line(), static_cast<size_t>(shell.len())) + ",";
    }
    EXPECT_EQ(shown, "a,b,c,,a,");
    ed::previous_history(shell);
    ed::previous_history(shell); // at c
    ed::next_history(shell);
    EXPECT_STREQ(shell.line(), "b");
    ed::next_history(shell);
    EXPECT_STREQ(shell.line(), "a");
    ed::next_history(shell);
    EXPECT_EQ(shell.len(), 0);
    EXPECT_EQ(shell.history_cursor, nullptr);
}

TEST_F(ReadCommand, VzSearchLineAndWordMode) {
    for (const char* line : {"make all", "make clean", "ls", "vi foo.c"})
        remember(line);
    std::string text;
    keys("make\x1b[A\x1b[A\x1b[B\r"); // " clean", " all", back to " clean", accepted
    EXPECT_EQ(read(text), 10);
    EXPECT_EQ(text, "make clean");
    keys("vi fo\x1b[A\r");
    EXPECT_EQ(read(text), 8);
    EXPECT_EQ(text, "vi foo.c");
    keys("make\x1b[A\x1b[B!\r"); // Down at the first match: the line as it was
    EXPECT_EQ(read(text), 5);
    EXPECT_EQ(text, "make!");
    keys("nomatch\x1b[A\r");
    EXPECT_EQ(read(text), 7);
    EXPECT_EQ(text, "nomatch");
}

} // namespace
} // namespace vosku
