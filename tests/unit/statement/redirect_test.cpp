// Redirections: the canonical form, the noclobber check, unquoting and the output stream.
#include "statement/redirect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/options.h"
#include "statement/arglist.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

// The files a statement names are made in a directory of the test's own.
class AppendRedirections : public test_support::TempTree {};
class OpenOutput : public test_support::TempTree {};

std::string canonical(const char* line) {
    ArgList args(line);
    args.parse_statement();
    StrBuffer out;
    append_redirections(args, out);
    return out.text;
}

TEST_F(AppendRedirections, CanonicalForm) {
    struct Case {
        const char* line;
        const char* want;
    } cases[] = {
        {"dir>x", " 1>x "},
        {"a >>log", " 1>>log "},
        {"a 2>&1", " 2>&1 "},
        {"a >!x", " 1>x "},
        {"a <in 2>e >o", " <in 1>o  2>e "},
        {"a >&all", " 1>all  2>&1 "},
        {"a > \"x y\"", " 1>\"x y\" "},
        {"sort <in>out", " <in 1>out "},
        // A quote left open is closed and a caret with nothing to escape is dropped, so that the
        // blank after the target ends it for the command processor too.
        {"a >\"x y", " 1>\"x y\" "},
        {"a >x^", " 1>x "},
        {"a > ^", " 1>\"\" "},
        {"a b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonical(c.line), c.want) << c.line;
}

TEST_F(AppendRedirections, NoclobberRefusesOnlyPlainOutputToAnExistingFile) {
    const char* name = "redirect_test_existing";
    std::FILE* f = std::fopen(name, "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    int saved = shell_options.noclobber;
    shell_options.noclobber = 1;
    EXPECT_THROW(canonical("a >redirect_test_existing"), Noclobber);
    EXPECT_THROW(canonical("a 2>redirect_test_existing"), Noclobber);
    EXPECT_NO_THROW(canonical("a >>redirect_test_existing"));
    EXPECT_NO_THROW(canonical("a >!redirect_test_existing"));
    // The name is checked as the command processor reads it, quotes and carets removed.
    EXPECT_THROW(canonical("a >\"redirect_test_existing\""), Noclobber);
    EXPECT_THROW(canonical("a >^redirect_test_existing"), Noclobber);
    EXPECT_THROW(canonical("a <in>redirect_test_existing"), Noclobber);
    EXPECT_NO_THROW(canonical("a >redirect_test_missing"));
    shell_options.noclobber = 0;
    EXPECT_NO_THROW(canonical("a >redirect_test_existing"));
    shell_options.noclobber = saved;
}

TEST(UnquoteTarget, DropsQuotesAndEscapingCarets) {
    struct Case {
        const char* line;
        const char* want;
    } cases[] = {
        {"a >\"x y\"", "x y"}, {"a >\"p\"\"q\"", "p\"q"}, // doubled inside quotes: one
        {"a >p\"\"q", "pq"},                              // outside: an empty quoted stretch
        {"a >plain", "plain"}, {"a >\"a\"b", "ab"},       {"a >^^x^&y", "^x&y"},
    };
    for (const Case& c : cases) {
        ArgList args(c.line);
        args.parse_statement();
        const RedirectSlot& slot = args.redirections[1];
        std::string buffer(slot.target_length + 1, 'X');
        unquote_target(slot, buffer.data());
        EXPECT_STREQ(buffer.c_str(), c.want) << c.line;
    }
}

TEST_F(OpenOutput, StandardOutputWithoutRedirection) {
    ArgList args("echo hi 2>&1");
    args.parse_statement();
    EXPECT_EQ(open_output(args), stdout);
}

TEST_F(OpenOutput, DuplicationWithoutTargetCannotBeOpened) {
    ArgList args("echo hi 1>&2");
    args.parse_statement();
    EXPECT_EQ(open_output(args), nullptr);
}

TEST_F(OpenOutput, RedirectionWithPipeIsAmbiguous) {
    ArgList args("echo hi >x | more");
    args.parse_statement();
    testing::internal::CaptureStderr();
    EXPECT_EQ(open_output(args), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ambiguous Output Redirect\n");
}

TEST_F(OpenOutput, FileIsOpenedAndClosedWithTheStatement) {
    const char* name = "redirect_test_out";
    {
        ArgList args("echo >>\"redirect_test_out\"");
        args.parse_statement();
        std::FILE* out = open_output(args);
        ASSERT_NE(out, nullptr);
        std::fputs("one\n", out);
    }
    {
        ArgList args("echo >>redirect_test_out");
        args.parse_statement();
        std::fputs("two\n", open_output(args));
    }
    std::FILE* in = std::fopen(name, "r");
    ASSERT_NE(in, nullptr);
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, in), 8u);
    std::fclose(in);
    EXPECT_STREQ(text, "one\ntwo\n");
}

} // namespace
} // namespace vosku
