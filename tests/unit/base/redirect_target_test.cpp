// The one grammar of redirection targets, and the shell and cmd.exe reading the same targets.
#include "base/redirect_target.h"

#include <gtest/gtest.h>

#include <string>

#include "base/str_buffer.h"
#include "fuzz/target_readings.h"

namespace vosku {
namespace {

bool lead_932(unsigned char byte) {
    return fuzz::lead_of_932(byte);
}
bool no_lead(unsigned char) {
    return false;
}

TEST(ReadRedirectTarget, EndNameAndRewrittenForm) {
    struct Case {
        const char* text;
        bool double_bytes;
        std::size_t length;
        const char* name;
        const char* rewritten;
    } cases[] = {
        {"keep.txt", false, 8, "keep.txt", "keep.txt"},
        {"in.txt>keep.txt", false, 6, "in.txt", "in.txt"},
        {"a<b", false, 1, "a", "a"},
        {"x y", false, 1, "x", "x"},
        {"x\ty", false, 1, "x", "x"},
        {"a&b", false, 1, "a", "a"},
        {"a|b", false, 1, "a", "a"},
        {"^keep.txt", false, 9, "keep.txt", "^keep.txt"},
        {"a^&b^>c^ d", false, 10, "a&b>c d", "a^&b^>c^ d"},
        {"\"a b\" c", false, 5, "a b", "\"a b\""},
        {"\"a>b&c\"d", false, 8, "a>b&cd", "\"a>b&c\"d"},
        {"\"x\"\"y\"", false, 6, "x\"y", "\"x\"\"y\""},
        {"p\"\"q", false, 4, "pq", "p\"\"q"},
        {"\"\"", false, 2, "", "\"\""},
        {"\"^x\"", false, 4, "^x", "\"^x\""},
        // What names nothing at the end is not carried, so that the blank written after the
        // target in a rewritten line cannot join it.
        {"a^", false, 2, "a", "a"},
        {"^", false, 1, "", "\"\""},
        {"\"name", false, 5, "name", "\"name\""},
        {"\"a b", false, 4, "a b", "\"a b\""},
        {"\"", false, 1, "", "\"\""},
        {"name\x81", true, 5, "name", "name"},
        {"\"n\x81", true, 3, "n", "\"n\""},
        {"x^\x81", true, 3, "x", "x"},
        {"\x81", true, 1, "", "\"\""},
        {"name\x81", false, 5, "name\x81", "name\x81"},
        // A double-byte character is whole whatever its second byte is.
        {"a\x81>b c", true, 4, "a\x81>b", "a\x81>b"},
        {"\"a\x81\"b\" c", true, 6, "a\x81\"b", "\"a\x81\"b\""},
        {"^\x81 b", true, 4, "\x81 b", "^\x81 b"},
        {"\xe0| x", true, 2, "\xe0|", "\xe0|"},
    };
    for (const Case& c : cases) {
        const RedirectTarget t = c.double_bytes ? read_redirect_target(c.text, lead_932)
                                                : read_redirect_target(c.text, no_lead);
        EXPECT_EQ(t.length, c.length) << c.text;
        EXPECT_EQ(t.name, c.name) << c.text;
        StrBuffer out;
        append_redirect_target(out, std::string_view(c.text, t.length), t);
        EXPECT_STREQ(out.text, c.rewritten) << c.text;
    }
}

TEST(ReadRedirectTarget, NothingBeforeASeparatorOrOperator) {
    for (const char* text : {"", "&x", "|x", "<x", ">x", " x"})
        EXPECT_EQ(read_redirect_target(text, no_lead).length, 0u) << '[' << text << ']';
}

TEST(ReadRedirectTarget, SingleQuotesQuoteOnlyWhenAsked) {
    const RedirectTarget quoted = read_redirect_target("'a b' c", no_lead, true);
    EXPECT_EQ(quoted.length, 5u);
    EXPECT_EQ(quoted.name, "a b");
    const RedirectTarget in_double = read_redirect_target("\"it's\"", no_lead, true);
    EXPECT_EQ(in_double.name, "it's");
    const RedirectTarget open = read_redirect_target("'a", no_lead, true);
    EXPECT_EQ(open.open_quote, '\'');
    const RedirectTarget plain = read_redirect_target("'a b'", no_lead);
    EXPECT_EQ(plain.length, 2u);
    EXPECT_EQ(plain.name, "'a");
}

// The shell (its statement parser, for built-ins and noclobber) and cmd.exe (given the line the
// alias pass writes) read the same targets: the table the differential fuzz target starts from.
TEST(TargetReadings, ShellAndCommandProcessorAgree) {
    const char* lines[] = {
        "sort <in.txt>keep.txt",
        "echo b >new.txt>keep.txt",
        "echo b > ^keep.txt",
        "echo b >\"keep.txt\"",
        "echo b >\"a b\"c & type x >p\"\"q",
        "echo x >\"name",
        "echo x >\"name & echo y >other",
        "echo x >name^",
        "echo x >name\x81",
        "echo x >\"n\x81",
        "echo x >a\x81>b",
        "echo x >a^\x81",
        "sort <\"in & b",
        "a <in 2>e >o | b >>\"x y\" && c 2>>^&z || d >&all",
        "a 2>e 2>&1 >^\"q",
        "dir>x",
        "a x1>y 2<z",
        "echo >\"\" b",
        "a > ^",
        "a >x^ y",
        "a <^",
        // A word whose quote is left open comes before the redirections in the rewritten line.
        "echo b <\"in & x\" q\"2>&1",
        "echo >out a\"b",
        "echo >out a\"b\x81",
        // IF's command is the commands of the statement as the shell reads them.
        "if a==b echo x >f & echo y 2>g",
        "if not exist x type y >\"z w\" | sort >o",
        "@<x",
        "if\t\xf3=='' <\xa7=====",
    };
    for (const char* line : lines)
        for (bool double_bytes : {false, true})
            EXPECT_EQ(fuzz::target_disagreement(line, double_bytes), "") << double_bytes;
}

} // namespace
} // namespace vosku
