// The cmd.exe line grammar: words, quotes, carets, separators, pipes and redirections.
#include "cmdproc/line_parser.h"

#include <gtest/gtest.h>

namespace vosku::cmdproc {
namespace {

// Renders a parsed line as "[word]..." per command, "{fd>target}" per redirection,
// " | " between commands and the separator between statements.
std::string render(const ParsedLine& parsed) {
    static const char* const seps[] = {"", " & ", " && ", " || "};
    std::string out;
    for (const Statement& s : parsed.statements) {
        for (std::size_t i = 0; i < s.pipeline.size(); ++i) {
            if (i) out += " | ";
            for (const Word& w : s.pipeline[i].words)
                out += "[" + w.text + "]";
            for (const Redirection& r : s.pipeline[i].redirections) {
                out += "{" + std::to_string(r.fd);
                out += r.kind == RedirectKind::input    ? "<"
                       : r.kind == RedirectKind::append ? ">>"
                                                        : ">";
                if (r.kind == RedirectKind::duplicate) out += "&" + std::to_string(r.source);
                if (r.both) out += "&";
                out += r.target + "}";
            }
        }
        out += seps[static_cast<int>(s.next)];
    }
    if (parsed.error == ParseError::missing_target) out += " !target";
    if (parsed.error == ParseError::empty_command) out += " !empty";
    return out;
}

TEST(LineParser, TableOfLines) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"a b  c", "[a][b][c]"},
        {"a \"b c\" d", "[a][b c][d]"},
        {"a x\"b c\"y", "[a][xb cy]"},
        {"a \"\"", "[a][]"},
        {"a \"x\"\"y\"", "[a][x\"y]"},
        {"a \"open to the end & | >", "[a][open to the end & | >]"},
        {"a ^& ^| ^< ^> ^^ ^\"", "[a][&][|][<][>][^][\"]"},
        {"a b^", "[a][b]"},
        {"a & b && c || d", "[a] & [b] && [c] || [d]"},
        {"a&b&&c||d", "[a] & [b] && [c] || [d]"},
        {"a | b | c", "[a] | [b] | [c]"},
        {"a|b", "[a] | [b]"},
        {"prog &", "[prog]"},
        {"a>x", "[a]{1>x}"},
        {"a > x", "[a]{1>x}"},
        {"a >>x", "[a]{1>>x}"},
        {"a 1>x 2>>y", "[a]{1>x}{2>>y}"},
        {"a <in b", "[a][b]{0<in}"},
        {"a 2>&1 | b", "[a]{2>&1} | [b]"},
        {"a 1>&2", "[a]{1>&2}"},
        {"a >&both", "[a]{1>&both}"},
        {"a > \"x y\"", "[a]{1>x y}"},
        {"a1>x", "[a1]{1>x}"},
        {"a 3>x", "[a][3]{1>x}"},
        {"a >", " !target"},
        {"a > & b", " !target"},
        {"& x", " !empty"},
        {"a &&", "[a] &&  !empty"},
        {"a ||  ", "[a] ||  !empty"},
        {"a |", " !empty"},
        {"| a", " !empty"},
        {"a | | b", " !empty"},
        {"rem a > x & b", "[rem]"},
    };
    LeadBytes single;
    for (const Case& c : cases)
        EXPECT_EQ(render(parse_line(c.line, single)), c.expected) << c.line;
}

TEST(LineParser, DoubleByteTrailBytesAreNotSpecial) {
    LeadBytes dbcs;
    for (int b = 0x81; b <= 0x9f; ++b)
        dbcs.is_lead[b] = true;
    // 0x81 0x7c: the second byte is "|" but belongs to the character.
    EXPECT_EQ(render(parse_line("a \x81|b", dbcs)), "[a][\x81|b]");
    EXPECT_EQ(render(parse_line("a ^\x81|b", dbcs)), "[a][\x81|b]");
    EXPECT_EQ(render(parse_line("a \x81|b", LeadBytes{})), "[a][\x81] | [b]");
}

TEST(LineParser, TextKeepsQuotesAndDropsRedirections) {
    LeadBytes single;
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"echo hi there", "echo hi there"}, {"echo \"a > b\"", "echo \"a > b\""},
        {"echo a^>b", "echo a>b"},          {"echo hi 1>x  ", "echo hi"},
        {"echo a >x b", "echo a b"},        {"echo trailing^ ", "echo trailing "},
    };
    for (const Case& c : cases) {
        ParsedLine p = parse_line(c.line, single);
        ASSERT_EQ(p.statements.size(), 1u) << c.line;
        EXPECT_EQ(p.statements[0].pipeline[0].text, c.text) << c.line;
        EXPECT_EQ(p.statements[0].pipeline[0].name_end, 4u) << c.line;
    }
}

TEST(LineParser, LongAndBinaryLinesParse) {
    std::string line = "x " + std::string(100000, 'a') + " \"" + std::string("\x01\x02\xff\x7f", 4);
    ParsedLine p = parse_line(line, LeadBytes{});
    ASSERT_EQ(p.statements.size(), 1u);
    EXPECT_EQ(p.statements[0].pipeline[0].words.size(), 3u);
    EXPECT_EQ(p.statements[0].pipeline[0].words[1].text.size(), 100000u);
}

// In a batch file IF and FOR take the rest of their line as typed, wherever a command starts; a
// line handed over with /C splits it as any other.
TEST(LineParser, IfAndForTakeTheRestOfABatchLine) {
    struct Case {
        const char* line;
        const char* batch;
        const char* command_line;
    };
    const Case cases[] = {
        {"if a==b echo x & echo y >z", "[if]", "[if][a==b][echo][x] & [echo][y]{1>z}"},
        {"echo a & IF exist x del x | more", "[echo][a] & [IF]",
         "[echo][a] & [IF][exist][x][del][x] | [more]"},
        {"for %f in (a b) do echo %f && x", "[for]", "[for][%f][in][(a][b)][do][echo][%f] && [x]"},
        {"\"if\" a & b", "[if][a] & [b]", "[if][a] & [b]"},
        {"ifx a & b", "[ifx][a] & [b]", "[ifx][a] & [b]"},
    };
    LeadBytes single;
    for (const Case& c : cases) {
        EXPECT_EQ(render(parse_line(c.line, single, LineSource::batch_file)), c.batch) << c.line;
        EXPECT_EQ(render(parse_line(c.line, single)), c.command_line) << c.line;
    }
    ParsedLine p = parse_line("if  \"a^&b\"==x ^> y", single, LineSource::batch_file);
    EXPECT_EQ(p.statements[0].pipeline[0].text, "if  \"a^&b\"==x ^> y");
    EXPECT_EQ(p.statements[0].pipeline[0].name_end, 2u);
}

} // namespace
} // namespace vosku::cmdproc
