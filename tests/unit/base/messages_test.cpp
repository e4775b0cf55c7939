// Numbered messages: report() formatting, overrides, and loading message files.
#include "base/messages.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class Messages : public test_support::TempTree {
protected:
    void TearDown() override {
        for (int code = 0; code < message_count; ++code)
            set_message(code, builtin_messages[code]);
        TempTree::TearDown();
    }
    void write_file(const std::string& content) { make_file("messages", content); }
    static std::string reported(MessageCode code, const char* a = nullptr,
                                const char* b = nullptr) {
        ::testing::internal::CaptureStderr();
        if (a == nullptr)
            report(code);
        else if (b == nullptr)
            report(code, a);
        else
            report(code, a, b);
        return ::testing::internal::GetCapturedStderr();
    }
    // The file write_file fills.
    std::string file() const { return path("messages"); }
};

TEST_F(Messages, ReportWritesContextsThenText) {
    EXPECT_EQ(reported(msg_unknown_option, "vosku", "abc"), "vosku: abc: Unknown Option.\n");
    EXPECT_EQ(reported(msg_unknown_option), "Unknown Option.\n");
    EXPECT_EQ(reported(msg_no_such_file, "x.cmd"), "x.cmd: No such file.\n");
    EXPECT_EQ(reported(msg_bad_home, "%s%n"), "%s%n: Bad %HOME% directory.\n");
}

TEST_F(Messages, SetMessageOverridesAndIgnoresCodesOutOfRange) {
    set_message(2, "Interner Fehler.");
    set_message(message_count, "ignored");
    set_message(-1, "ignored");
    EXPECT_EQ(reported(msg_internal_error, "vosku"), "vosku: Interner Fehler.\n");
}

TEST_F(Messages, FileSkipsCommentsAndEmptyLinesAndCountsTakenLines) {
    write_file("# German texts\n\nLaufwerk fehlt.\n  Zu nah^\n am Ende.\n");
    EXPECT_EQ(load_messages(file().c_str()), 2);
    EXPECT_STREQ(message_text(msg_no_drive), "Laufwerk fehlt.");
    // Taken unchanged, "^" joined.
    EXPECT_STREQ(message_text(msg_near_terminator), "  Zu nah am Ende.");
    EXPECT_STREQ(message_text(msg_internal_error), builtin_messages[msg_internal_error]);
}

TEST_F(Messages, FileOfFortyLinesReturnsFortyAndSecondFileReplacesFromZero) {
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "text " + std::to_string(i) + "\n";
    write_file(forty);
    EXPECT_EQ(load_messages(file().c_str()), 40);
    EXPECT_STREQ(message_text(msg_file_exists), "text 37");
    write_file("new 0\n");
    EXPECT_EQ(load_messages(file().c_str()), 1);
    EXPECT_STREQ(message_text(msg_no_drive), "new 0");
    EXPECT_STREQ(message_text(msg_near_terminator), "text 1"); // left from the earlier file
}

TEST_F(Messages, LongLineOrUnfinishedLastLineStopsLoading) {
    write_file("kept\n" + std::string(255, 'x') + "\nnot read\n");
    EXPECT_EQ(load_messages(file().c_str()), 1);
    EXPECT_STREQ(message_text(msg_no_drive), "kept");
    EXPECT_STREQ(message_text(msg_near_terminator), builtin_messages[msg_near_terminator]);
    write_file("a\nunfinished");
    EXPECT_EQ(load_messages(file().c_str()), 1);
    EXPECT_STREQ(message_text(msg_near_terminator), builtin_messages[msg_near_terminator]);
}

TEST_F(Messages, MissingFileGivesMinusOne) {
    EXPECT_EQ(load_messages((file() + ".missing").c_str()), -1);
}

} // namespace
} // namespace vosku
