// The name templates of REN and COPY, and names split into their directory and last part.
#include "cmdproc/file_patterns.h"

#include <gtest/gtest.h>

namespace vosku::cmdproc {
namespace {

TEST(NameTemplate, WildcardsTakeTheirCharactersFromTheName) {
    struct Case {
        const char* name;
        const char* pattern;
        const char* result;
    };
    const Case cases[] = {
        {"a.txt", "*.bak", "a.bak"},
        {"my.notes.txt", "*.bak", "my.notes.bak"}, // "*" runs to the last match
        {"noext", "*.bak", "noext.bak"},
        {"a.c", "*.", "a"}, // a "." at the end is dropped
        {"report.txt", "???.doc", "rep.doc"},
        {"ab.txt", "????.q", "ab.q"}, // "?" past the part takes nothing
        {"abc.txt", "x?c.*", "xbc.txt"},
        {"abc.txt", "a.*", "a.txt"},
        {"DATA.TXT", "*x*", "DATA.TxT"}, // letter case ignored in the search, kept as typed
        {"data.txt", "*t", "data.txt"},
        {"file", "new", "new"},
        {"", "*.x", ".x"},
        {"abc", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply_name_template(c.name, c.pattern), c.result) << c.name << " " << c.pattern;
}

TEST(NameTemplate, SplitKeepsTheDirectoryPartAsTyped) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    const Case cases[] = {
        {"a.txt", "", "a.txt"},         {"src\\*.c", "src\\", "*.c"}, {"C:*.c", "C:", "*.c"},
        {"C:\\x/y\\", "C:\\x/y\\", ""}, {"/abs", "/", "abs"},
    };
    for (const Case& c : cases) {
        SplitName s = split_name(c.path);
        EXPECT_EQ(s.directory, c.directory) << c.path;
        EXPECT_EQ(s.name, c.name) << c.path;
    }
}

} // namespace
} // namespace vosku::cmdproc
