// The history list: loading a history file, the event lookups and clearing, which script cases
// reach only through the whole shell.
#include "shellstate/history.h"
#include "shellstate/history_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/options.h"
#include "shellstate/recall_list.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class History : public test_support::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        recall_list().clear();
        history_clear();
    }
    void TearDown() override {
        recall_list().clear();
        history_clear();
        TempTree::TearDown();
    }
    // Writes `content` to a file of the tree and returns its path.
    const char* write_file(const std::string& content) {
        make_file("history", content);
        file_path = path("history");
        return file_path.c_str();
    }
    static std::vector<std::string> entries() {
        std::vector<std::string> texts;
        for (const HistoryNode* node = history_newest(); node != nullptr;
             node = node->older)
            texts.insert(texts.begin(), node->text);
        return texts;
    }
    static std::vector<std::string> recalled() {
        std::vector<std::string> texts;
        for (const RecallNode* node = recall_list().newest(); node != nullptr; node = node->older)
            texts.insert(texts.begin(), node->text);
        return texts;
    }
    std::string file_path;
};

TEST_F(History, LoadTakesTheTextTwoBytesAfterTheFirstColon) {
    const char* file = write_file("   1 : ls -l src\n"
                                  "no colon here\n"
                                  "   2 :\n"      // ends right after the colon
                                  "   3 : \n"     // ends within the two bytes after it
                                  "   4 :  \n"    // a blank entry is kept
                                  "  12 : a: b\n" // only the first colon counts
                                  "x:yz");        // no line end at the end of the file
    const long added_before = recall_list().added();
    EXPECT_EQ(history_load(file), 0);
    const std::vector<std::string> expected = {"ls -l src", " ", "a: b", "z"};
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(recalled(), expected);
    EXPECT_EQ(history_count(), 4);
    EXPECT_EQ(recall_list().added(), added_before) << "loaded lines are pushed, not added";
}

TEST_F(History, LoadTakesLongLinesWhole) {
    // Past the 1023 bytes a piece once held: the rest, holding ": ", is no entry of its own.
    const std::string text = std::string(1016, 'a') + "tail : " + std::string(3000, 'b');
    const char* file = write_file("   1 : " + text + "\n   2 : next\n");
    EXPECT_EQ(history_load(file), 0);
    EXPECT_EQ(entries(), (std::vector<std::string>{text, "next"}));
}

// Every entry comes back from the file as it went in, and ordinary entries are the one line
// "%4d : text" that readers of the plain format take.
TEST_F(History, FileRecordsRoundTripEveryEntry) {
    test_support::EnvGuard env;
    env.prepare_code_pages("932,850"); // 0x81 leads a double-byte character
    struct Case {
        std::string text;
        std::string record; // as written, or empty when only the round trip matters
    };
    const std::vector<Case> cases = {
        {"ls -l src", "   1 : ls -l src\n"},
        {"echo a^&b", "   1 : echo a^&b\n"}, // a caret inside a line is itself
        {"make^\nall", "   1 : make^^^\nall\n"},
        {"echo a\nb\n", "   1 : echo a^\nb^\n\n"},
        {"echo ^", "   1 : echo ^^\n"},
        {"x^^\n^\ny^", ""},
        {"\nafter an empty line", ""},
        {"carriage\r\nreturn\r", ""},
        {std::string(5000, 'x') + "\n" + std::string(3000, ':'), ""},
        {"\x81^", "   1 : \x81^\n"}, // the trail byte of a double-byte character is no caret
        {"\x81^^", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        history_clear();
        std::FILE* out = std::fopen(path("history").c_str(), "w");
        ASSERT_NE(out, nullptr);
        write_history_entry(out, 1, c.text.c_str());
        write_history_entry(out, 2, "the next entry");
        std::fclose(out);
        if (!c.record.empty()) {
            const std::string written = read_file(path("history"));
            EXPECT_EQ(written.substr(0, c.record.size()), c.record);
        }
        EXPECT_EQ(history_load(path("history").c_str()), 0);
        EXPECT_EQ(entries(), (std::vector<std::string>{c.text, "the next entry"}));
    }
}

// Many records, some of several lines and some longer than a block of the reader, load back as
// the entries written, whatever block boundary a line or a record crosses.
TEST_F(History, AFileOfManyRecordsLoadsBackEveryEntry) {
    std::mt19937 random(16);
    const char alphabet[] = "ab ^\n\r:x";
    std::vector<std::string> texts;
    std::string file;
    for (int i = 0; i < 6000; ++i) {
        std::string text;
        const std::size_t length = i % 997 == 0 ? 70000 + random() % 5000 : random() % 40;
        for (std::size_t k = 0; k < length; ++k)
            text += alphabet[random() % (sizeof alphabet - 1)];
        if (text.empty() || text.find_first_not_of(' ') == std::string::npos) text = "t";
        texts.push_back(text);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        write_history_entry(out, i + 1, text.c_str());
        std::rewind(out);
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, out)) > 0;)
            file.append(block, n);
        std::fclose(out);
    }
    EXPECT_EQ(history_load(write_file(file)), 0);
    EXPECT_EQ(entries(), texts);
    EXPECT_EQ(recalled(), texts);
}

TEST_F(History, LoadOfAMissingFileFailsAndAppendsNothing) {
    EXPECT_EQ(history_load("/tmp/vosku-no-such-dir/history"), -1);
    EXPECT_EQ(history_count(), 0);
}

TEST_F(History, EventLookups) {
    for (const char* text : {"ls -l src", "echo hi", "make all", "echo src"})
        ASSERT_TRUE(history_append(text));
    auto text_of = [](const HistoryNode* node) {
        return node ? std::string(node->text) : "<none>";
    };
    EXPECT_EQ(text_of(event_by_number(1)), "ls -l src");
    EXPECT_EQ(text_of(event_by_number(-7)), "ls -l src") << "n <= 1 gives the oldest";
    EXPECT_EQ(text_of(event_by_number(4)), "echo src");
    EXPECT_EQ(text_of(event_by_number(5)), "<none>");
    EXPECT_EQ(text_of(event_by_offset(0)), "echo src");
    EXPECT_EQ(text_of(event_by_offset(3)), "ls -l src");
    EXPECT_EQ(text_of(event_by_offset(4)), "<none>");
    EXPECT_EQ(text_of(event_by_prefix("echo", 4)), "echo src");
    EXPECT_EQ(text_of(event_by_prefix("echo h", 6)), "echo hi");
    EXPECT_EQ(text_of(event_by_prefix("cho", 3)), "<none>");
    EXPECT_EQ(text_of(event_by_prefix("", 0)), "<none>") << "the first bytes must agree";
    EXPECT_EQ(text_of(event_by_substring("src")), "echo src");
    EXPECT_EQ(text_of(event_by_substring("-l")), "ls -l src");
    EXPECT_EQ(text_of(event_by_substring("")), "echo src");
    EXPECT_EQ(text_of(event_by_substring("nothing")), "<none>");
}

TEST_F(History, ClearEmptiesTheListAndNumberingStartsAgain) {
    ASSERT_TRUE(history_append("a"));
    ASSERT_TRUE(history_append("b"));
    history_clear();
    EXPECT_EQ(history_count(), 0);
    EXPECT_EQ(history_newest(), nullptr);
    EXPECT_EQ(event_by_number(1), nullptr);
    ASSERT_TRUE(history_append("c"));
    EXPECT_EQ(std::string(event_by_number(1)->text), "c");
    EXPECT_EQ(history_newest()->older, nullptr) << "the only entry, nothing older";
}

TEST_F(History, SubstitutionRecordsTheResultAndReplacesTheNewestRecallEntry) {
    recall_list().add("!!", 2);
    ASSERT_TRUE(history_append("echo hi"));
    HeapString out = history_substitute("!!");
    ASSERT_TRUE(out);
    EXPECT_STREQ(out.get(), "echo hi");
    EXPECT_EQ(recalled(), std::vector<std::string>{"echo hi"});
    EXPECT_EQ(history_count(), 2);
    HeapString blank = history_substitute("   ");
    EXPECT_EQ(history_count(), 2) << "a blank line is not recorded";
}

TEST_F(History, AnEntryIsKeptOnceForBothListsAndOutlivesTheClear) {
    // A typed line, then its substituted form in both lists; an entry loaded from a file.
    ASSERT_EQ(recall_list().add("cd..", 4), 0);
    (void)history_substitute("cd..");
    const char* file = write_file("   1 : make all\n");
    ASSERT_EQ(history_load(file), 0);
    const RecallNode* loaded = recall_list().newest();
    const RecallNode* typed = loaded->older;
    EXPECT_EQ(loaded->text, history_newest()->text) << "the recall entry points at the history's";
    EXPECT_EQ(typed->text, history_newest()->older->text);
    EXPECT_EQ(std::string(typed->text), "cd ..");
    // The interactive loop's clear leaves the recall list showing what it showed.
    history_clear();
    EXPECT_EQ(history_count(), 0);
    EXPECT_EQ(recalled(), (std::vector<std::string>{"cd ..", "make all"}));
    ASSERT_TRUE(history_append("ls"));
    EXPECT_EQ(entries(), std::vector<std::string>{"ls"});
    EXPECT_EQ(recalled(), (std::vector<std::string>{"cd ..", "make all"}));
}

TEST_F(History, LinesWithoutReferencesAreRecordedUnchanged) {
    recall_list().add("echo a >>x", 10);
    HeapString out = history_substitute("echo a >>x");
    ASSERT_TRUE(out);
    EXPECT_STREQ(out.get(), "echo a >>x");
    EXPECT_EQ(recalled(), std::vector<std::string>{"echo a >>x"});
    ASSERT_EQ(history_count(), 1);
    EXPECT_STREQ(history_newest()->text, "echo a >>x");
    HeapString glued = history_substitute("cd..");
    ASSERT_TRUE(glued);
    EXPECT_STREQ(glued.get(), "cd ..") << "the glued directory command still gets its blank";
}

TEST_F(History, LongSearchTextsAreHandledWhole) {
    const std::string word(1500, 'x'); // longer than the classic 1024-byte search area
    ASSERT_TRUE(history_append(("echo " + word).c_str()));
    HeapString out = history_substitute(("!?" + word + "?").c_str());
    ASSERT_TRUE(out);
    EXPECT_EQ(std::string(out.get()), "echo " + word);
}

TEST_F(History, RandomLinesWithReferencesAndDesignators) {
    ASSERT_TRUE(history_append("ls -l \"a b\" src > out & x"));
    const char alphabet[] = "!!?:$^*-0129 \"'>&lsx\x81";
    std::mt19937 random(5);
    int saved = shell_options.anywhere_history;
    shell_options.anywhere_history = 1;
    // The many "Event Not Found" lines go to /dev/null while the loop runs.
    std::fflush(stderr);
    const int saved_error = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    dup2(null, 2);
    close(null);
    for (int round = 0; round < 3000; ++round) {
        std::string line = round % 3 ? "!" : "";
        const int length = static_cast<int>(random() % 30);
        for (int i = 0; i < length; ++i)
            line += alphabet[random() % (sizeof alphabet - 1)];
        HeapString out = history_substitute(line.c_str());
        (void)out;
    }
    std::fflush(stderr);
    dup2(saved_error, 2);
    close(saved_error);
    shell_options.anywhere_history = saved;
    EXPECT_GT(history_count(), 1);
}

TEST_F(History, PrintVisibleShowsControlBytesOnATerminalOnly) {
    const char text[] = "a\x01"
                        "b\x1b[1m\x7f";
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::FILE* terminal = fdopen(slave, "w");
    ASSERT_NE(terminal, nullptr);
    print_visible(text, terminal);
    std::fclose(terminal);
    char shown[64] = {};
    const ssize_t n = read(master, shown, sizeof shown - 1);
    close(master);
    EXPECT_EQ(std::string(shown, n > 0 ? n : 0), "a^Ab^[[1m\x7f");

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    print_visible(text, file);
    std::rewind(file);
    char raw[64] = {};
    const std::size_t m = std::fread(raw, 1, sizeof raw - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(raw, m), text);
}

} // namespace
} // namespace vosku
