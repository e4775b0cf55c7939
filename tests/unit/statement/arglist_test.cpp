// The statement parser: words, separators, redirections glued or spaced, word-array growth.
#include "statement/arglist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/char_tables.h"
#include "base/options.h"
#include "base/quote_cursor.h"
#include "base/text.h"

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

// The word walk of the parser, character by character: what the statement parser's words must
// agree with, however it gets over the bytes that change nothing.
void reference_parse(ArgList& args) {
    auto at_redirection = [](const char* p) {
        return *p == '<' || *p == '>' || ((*p == '1' || *p == '2') && p[1] == '>');
    };
    for (RedirectSlot& slot : args.redirections)
        slot.reset();
    for (;;) {
        while (is_blank(*args.cursor))
            ++args.cursor;
        const char c = *args.cursor;
        if (c == '\0' || c == '&' || c == '|') return;
        if (at_redirection(args.cursor)) {
            if (parse_redirection(args) < 0) return;
            continue;
        }
        const char* start = args.cursor;
        QuoteCursor walk(start, {.single_quotes = shell_options.single_quote != 0, .carets = true});
        for (; !walk.at_end(); walk.step()) {
            const char* p = walk.position();
            if (walk.quoted() || walk.escaped()) continue;
            if (is_blank(*p) || *p == '&' || *p == '|' || at_redirection(p)) break;
        }
        args.cursor = walk.position();
        args.words[args.count++] = TextSpan(start, static_cast<int>(args.cursor - start));
    }
}

// Every word, target and the rest of the line after the statement, as one text.
std::string summary(const ArgList& args, const char* rest) {
    std::string out;
    for (int i = 0; i < args.count; ++i)
        out += "[" + word(args, i) + "]";
    for (int fd = 0; fd < 3; ++fd)
        out += " " + std::to_string(fd) + ":" + target(args, fd) + "/" +
               std::to_string(args.redirections[fd].flags) + "/" +
               std::to_string(args.redirections[fd].duplicate);
    return out + " rest:" + rest;
}

// Lines made of the bytes that matter to the walk (quotes, carets, separators, redirections,
// "1" and "2", blanks, lead and trail bytes of code page 932) between ordinary ones: the parser
// and the character-by-character walk give the same statement for each, in every code page and
// with single quotes quoting or not.
TEST(ParseStatement, AgreesWithTheWalkCharacterByCharacter) {
    const char alphabet[] = {'a', 'b', 'x', ' ', '\t', '"',    '\'',   '^',    '&',    '|',   '<',
                             '>', '1', '2', '!', '=',  '\x81', '\x40', '\xe0', '\x5c', '\x9f'};
    const CharTable saved_leads = dbcs_lead_table;
    const int saved_single = shell_options.single_quote;
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (bool dbcs : {false, true}) {
        for (int b = 0; b < 256; ++b) {
            const bool lead = dbcs && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
            dbcs_lead_table.entries[b + 128] = lead ? 1 : 0;
            if (b >= 128) dbcs_lead_table.entries[b - 128] = lead ? 1 : 0;
        }
        for (int single : {0, 1}) {
            shell_options.single_quote = single;
            for (int n = 0; n < 4000; ++n) {
                std::string line;
                const int length = static_cast<int>(next() % 24);
                for (int i = 0; i < length; ++i)
                    line += alphabet[next() % sizeof alphabet];
                ArgList parsed(line.c_str());
                const int kind = parsed.parse_statement();
                ArgList walked(line.c_str());
                reference_parse(walked);
                const char* rest = kind < 0 ? parsed.cursor : parsed.separator_start;
                EXPECT_EQ(summary(parsed, rest), summary(walked, walked.cursor))
                    << "line [" << line << "] dbcs " << dbcs << " single " << single;
            }
        }
    }
    dbcs_lead_table = saved_leads;
    shell_options.single_quote = saved_single;
}

} // namespace
} // namespace vosku
