// The statement parser: words, separators, redirections glued or spaced, word-array growth.
#include "statement/arglist.h"

#include <gtest/gtest.h>

#include <string>

namespace vosku {
namespace {

std::string word(const ArgList& args, int i) {
    return std::string(args.words[i].text, args.words[i].length);
}

std::string target(const ArgList& args, int fd) {
    const RedirectSlot& slot = args.redirections[fd];
    return slot.target ? std::string(slot.target, slot.target_length) : "<none>";
}

TEST(ParseStatement, SeparatorsAndNextStatement) {
    struct Case {
        const char* line;
        int kind;
        const char* next;
    } cases[] = {
        {"a b", sep_end, ""},
        {"a &; b", sep_amp_semi, " b"},
        {"a & b", sep_amp, " b"},
        {"a&&b", sep_and, "b"},
        {"a || b", sep_or, " b"},
        {"ls| more", sep_pipe, " more"},
        {"a |& b", sep_pipe_both, " b"},
        {"a ; b", sep_end, ""},
    };
    for (const Case& c : cases) {
        ArgList args(c.line);
        EXPECT_EQ(args.parse_statement(), c.kind) << c.line;
        EXPECT_EQ(args.separator, c.kind) << c.line;
        EXPECT_STREQ(args.next, c.next) << c.line;
        EXPECT_EQ(args.words[args.count].text, nullptr) << c.line;
    }
    ArgList ls("ls| more");
    ls.parse_statement();
    ASSERT_EQ(ls.count, 1);
    EXPECT_EQ(word(ls, 0), "ls");
    EXPECT_EQ(*ls.separator_start, '|');
}

TEST(ParseStatement, WordsKeepQuotesAndCarets) {
    ArgList args("echo a\"b c\"d x^&y \"p | q\" \"open & rest");
    EXPECT_EQ(args.parse_statement(), sep_end);
    ASSERT_EQ(args.count, 5);
    EXPECT_EQ(word(args, 1), "a\"b c\"d");
    EXPECT_EQ(word(args, 2), "x^&y");
    EXPECT_EQ(word(args, 3), "\"p | q\"");
    EXPECT_EQ(word(args, 4), "\"open & rest");
}

TEST(ParseStatement, StatementsOneAfterAnother) {
    const char* line = "a 1 && b 2 || c";
    ArgList first(line);
    first.parse_statement();
    ArgList second(first.next);
    EXPECT_EQ(second.parse_statement(), sep_or);
    ASSERT_EQ(second.count, 2);
    EXPECT_EQ(word(second, 0), "b");
    ArgList third(second.next);
    EXPECT_EQ(third.parse_statement(), sep_end);
    EXPECT_EQ(word(third, 0), "c");
}

TEST(ParseRedirection, GluedOrSpacedAndDescriptors) {
    struct Case {
        const char* line;
        int words;
        int fd;
        const char* target;
    } cases[] = {
        {"dir>x", 1, 1, "x"},
        {"dir >x", 1, 1, "x"},
        {"dir > x", 1, 1, "x"},
        {"x1>y", 1, 1, "y"},
        {"a 2> err", 1, 2, "err"},
        {"a <in", 1, 0, "in"},
        {"2<x", 1, 0, "x"},
        {"0>x", 1, 1, "x"},
        {"a > \"x y\" b", 2, 1, "\"x y\""},
        {"a >\"x y\"", 1, 1, "\"x y\""},
        {"a >x >y", 1, 1, "y"},
        {"a >x|sort", 1, 1, "x"},
    };
    for (const Case& c : cases) {
        ArgList args(c.line);
        args.parse_statement();
        EXPECT_EQ(args.count, c.words) << c.line;
        EXPECT_EQ(target(args, c.fd), c.target) << c.line;
        EXPECT_EQ(args.parse_error, 0) << c.line;
    }
    ArgList two("2<x");
    two.parse_statement();
    EXPECT_EQ(word(two, 0), "2");
}

TEST(ParseRedirection, FlagsAndDuplications) {
    ArgList args("a >>log 2>&1");
    args.parse_statement();
    EXPECT_EQ(args.redirections[1].flags, RedirectSlot::append);
    EXPECT_EQ(args.redirections[2].duplicate, 1);
    EXPECT_EQ(args.redirections[2].target, nullptr);

    ArgList both("a >&all");
    both.parse_statement();
    EXPECT_EQ(target(both, 1), "all");
    EXPECT_EQ(both.redirections[2].duplicate, 1);

    ArgList force("a >!x >y");
    force.parse_statement();
    EXPECT_EQ(target(force, 1), "y");
    EXPECT_EQ(force.redirections[1].flags, RedirectSlot::force); // earlier flags stay
}

TEST(ParseRedirection, MissingTargetMarksTheStatement) {
    for (const char* line : {"echo >", "echo > && b", "echo 2> |x", "echo <"}) {
        ArgList args(line);
        EXPECT_EQ(args.parse_statement(), -1) << line;
        EXPECT_EQ(args.parse_error, -1) << line;
        EXPECT_EQ(args.count, 1) << line;
    }
}

TEST(ParseStatement, WordArrayGrowsByThirty) {
    for (int n : {28, 29, 59, 100}) {
        std::string line;
        for (int i = 0; i < n; ++i)
            line += "w" + std::to_string(i) + " ";
        ArgList args(line.c_str());
        args.parse_statement();
        ASSERT_EQ(args.count, n);
        EXPECT_EQ(args.words == args.inline_words, n < 29) << n;
        EXPECT_EQ(args.capacity, 30 * ((n + 1) / 30 + 1)) << n;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(word(args, i), "w" + std::to_string(i));
        EXPECT_EQ(args.words[n].length, 0);
    }
}

} // namespace
} // namespace vosku
