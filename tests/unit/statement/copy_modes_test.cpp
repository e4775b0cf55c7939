// Copying words out of a statement: the three modes, both destinations, cutting at a full array.
#include "statement/arglist.h"

#include <gtest/gtest.h>

#include <string>

namespace vosku {
namespace {

// The copy into a 10000-byte array; the StrBuffer copy must agree with it.
std::string copied(const char* line, int index, unsigned mode, bool rest) {
    // The copies work on the words that parse_statement finds, so parsing comes first.
    ArgList args(line);
    args.parse_statement();
    char array[10000];
    // The returned pointer stands on the terminator of the copied text, which is checked below.
    SmartPtr end = rest ? copy_rest(args, index, SmartPtr(array, sizeof array), mode)
                        : copy_argument(args, index, SmartPtr(array, sizeof array), mode);
    StrBuffer buffer;
    if (rest)
        copy_rest(args, index, buffer, mode);
    else
        copy_argument(args, index, buffer, mode);
    EXPECT_EQ(std::string(array), std::string(buffer.text)) << line;
    EXPECT_EQ(*end.cursor, '\0') << line;
    return array;
}

TEST(CopyArgument, Modes) {
    // Index 0 is the command word, so "a b" has nothing at 2 or 7 and the copy is empty. Converted
    // mode turns a leading dash into a slash and slashes into backslashes, and adds a dot after a
    // trailing one: "dir/" becomes "dir\.". Quoted text and the inner dash of "x-y" stay as they
    // are.
    struct Case {
        const char* line;
        int index;
        unsigned mode;
        const char* want;
    } cases[] = {
        {"echo a\"b c\"d", 1, copy_plain, "ab cd"},
        {"echo a\"b c\"d", 1, copy_quoted, "a\"b c\"d"},
        {"echo \"\"", 1, copy_plain, "\""},
        {"echo \"\"\"\"", 1, copy_plain, "\"\""},
        {"echo \"\"\"\"", 1, copy_quoted, "\"\"\"\""},
        {"x^&y", 0, copy_plain, "x&y"},
        {"a x^&y^\"", 1, copy_quoted, "x^&y^\""},
        {"a x^", 1, copy_plain, "x"},
        {"a \"^\"\"", 1, copy_plain, "^\""},
        {"a -s/q", 1, copy_converted, "/s\\q"},
        {"a dir/", 1, copy_converted, "dir\\."},
        {"a c:\\", 1, copy_converted, "c:\\."},
        {"a \"x/y\"", 1, copy_converted, "x/y"},
        {"a x-y", 1, copy_converted, "x-y"},
        {"a b", 2, copy_plain, ""},
        {"a b", 7, copy_quoted, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(copied(c.line, c.index, c.mode, false), c.want) << c.line;
}

TEST(CopyRest, ToTheSeparatorWithConversions) {
    // The copy runs from the indexed word up to the separator. In the first row it stops before
    // "&&" but keeps ">x" and the blank after it. An escaped "^|" is no separator, so "b^|c" is
    // copied whole, and the quoted "-d/" escapes conversion.
    struct Case {
        const char* line;
        int index;
        unsigned mode;
        const char* want;
    } cases[] = {
        {"a b \"c d\" >x && e", 1, copy_plain, "b c d >x "},
        {"a b \"c d\" e", 1, copy_quoted, "b \"c d\" e"},
        {"a -b c/ d\\ e/f &&", 1, copy_converted, "/b c\\. d\\. e\\f "},
        {"a b -c \"-d/\"", 1, copy_converted, "b /c -d/"},
        {"a b^|c", 1, copy_plain, "b|c"},
        {"a b^|c \"^\" d^", 1, copy_quoted, "b^|c \"^\" d"},
        {"a", 1, copy_plain, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(copied(c.line, c.index, c.mode, true), c.want) << c.line;
}

TEST(CopyArgument, FullArrayCutsAtItsLastByte) {
    ArgList args("echo abcdefgh rest");
    args.parse_statement();
    char array[4];
    // Four bytes hold three characters and the terminator, so "abcdefgh" is cut to "abc" and the
    // end is array + 3.
    SmartPtr end = copy_argument(args, 1, SmartPtr(array, sizeof array), copy_plain);
    EXPECT_STREQ(array, "abc");
    EXPECT_EQ(end.cursor, array + 3);
    // Six bytes leave room for five characters, so the cut falls inside the first copied word and
    // "rest" is not reached.
    char small[6];
    copy_rest(args, 1, SmartPtr(small, sizeof small), copy_plain);
    EXPECT_STREQ(small, "abcde");
}

} // namespace
} // namespace vosku
