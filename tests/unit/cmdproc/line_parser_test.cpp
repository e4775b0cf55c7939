// The cmd.exe line grammar: words, quotes, carets, separators, pipes and redirections.
#include "cmdproc/line_parser.h"

#include <gtest/gtest.h>

namespace vosku::cmdproc {
namespace {

// Renders statements as "[word]..." per command, "{fd>target}" per redirection, " | " between
// commands and the separator between statements; a group as "(...)", an IF as
// "IF<condition>{then}" and "ELSE{...}".
std::string render(const std::vector<Statement>& statements) {
    static const char* const seps[] = {"", " & ", " && ", " || "};
    static const char* const ops[] = {"==", "EQU", "NEQ", "LSS", "LEQ", "GTR", "GEQ"};
    std::string out;
    for (const Statement& s : statements) {
        for (std::size_t i = 0; i < s.pipeline.size(); ++i) {
            const Command& c = s.pipeline[i];
            if (i) out += " | ";
            if (c.kind == Command::Kind::group) out += "(" + render(c.body) + ")";
            if (c.kind == Command::Kind::if_command) {
                const IfCondition& k = c.condition;
                out += "IF<";
                if (k.ignore_case) out += "/I ";
                if (k.negate) out += "NOT ";
                switch (k.kind) {
                case IfCondition::Kind::errorlevel:
                    out += "ERRORLEVEL " + k.left;
                    break;
                case IfCondition::Kind::exist:
                    out += "EXIST " + k.left;
                    break;
                case IfCondition::Kind::defined:
                    out += "DEFINED " + k.left;
                    break;
                case IfCondition::Kind::compare:
                    out += k.left + " " + ops[static_cast<int>(k.op)] + " " + k.right;
                    break;
                }
                out += ">{" + render(c.body) + "}";
                if (c.has_else) out += "ELSE{" + render(c.else_body) + "}";
                continue;
            }
            for (const Word& w : c.words)
                out += "[" + w.text + "]";
            for (const Redirection& r : c.redirections) {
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
    return out;
}

std::string render(const ParsedLine& parsed) {
    static const char* const errors[] = {"",        " !target", " !empty", " !open",
                                         " !close", " !after",  " !if",    " !deep"};
    std::string out = render(parsed.statements);
    out += errors[static_cast<int>(parsed.error)];
    if (!parsed.detail.empty()) out += ": " + parsed.detail;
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
        {"a &&", " !empty"},
        {"a ||  ", " !empty"},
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

// IF reads its condition and takes the rest of the line (or of its group) as its command; FOR
// and REM take it as text. Quoted, they are programs.
TEST(LineParser, IfAndForTakeTheRestOfTheLine) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"if a==b echo x & echo y >z", "IF<a == b>{[echo][x] & [echo][y]{1>z}}"},
        {"echo a & IF exist x del x | more", "[echo][a] & IF<EXIST x>{[del][x] | [more]}"},
        {"for %f in (a b) do echo %f && x", "[for]"},
        {"\"if\" a & b", "[if][a] & [b]"},
        {"ifx a & b", "[ifx][a] & [b]"},
        {"if /i not \"a b\"==\"A B\" x", "IF</I NOT \"a b\" == \"A B\">{[x]}"},
        {"if not defined v x", "IF<NOT DEFINED v>{[x]}"},
        {"if errorlevel 2 x", "IF<ERRORLEVEL 2>{[x]}"},
        {"if 10 GTR 9 x", "IF<10 GTR 9>{[x]}"},
        {"if a lss b x", "IF<a LSS b>{[x]}"},
        {"if a == b x", "IF<a == b>{[x]}"},
        {"if a==b (x) else (y) & z", "IF<a == b>{([x])}ELSE{([y]) & [z]}"},
        {"if a==b (x) & z", "IF<a == b>{([x]) & [z]}"},
        {"if a==b (x)else(y)", "IF<a == b>{([x])}ELSE{([y])}"},
        {"if a==b (x) >f else y", "IF<a == b>{([x]){1>f}}ELSE{[y]}"},
        {"if a==b (\n x\n) else (\n y\n)", "IF<a == b>{([x])}ELSE{([y])}"},
        {"if a==b if c==d (x) else (y)", "IF<a == b>{IF<c == d>{([x])}ELSE{([y])}}"},
        {"(if a==b x) > f & y", "(IF<a == b>{[x]}){1>f} & [y]"},
        {"if a==b x else y", "IF<a == b>{[x][else][y]}"},
        // What the parser does not know stops the line, naming it.
        {"if a XYZ b x", " !if: IF a XYZ"},
        {"if /x a==b x", " !if: IF /x"},
        {"if cmdextversion 2 x", " !if: IF cmdextversion 2"},
        {"if a==b", " !if: IF without a command"},
        {"if a==b (x) else", " !if: ELSE without a command"},
        {"if errorlevel x y", " !if: ERRORLEVEL x"},
        {"if exist", " !if: EXIST without a name"},
        {"if a==b (x", " !open"},
        {"for %f in (a) do (echo", " !open"},
    };
    LeadBytes single;
    for (const Case& c : cases) {
        EXPECT_EQ(render(parse_line(c.line, single, LineSource::batch_file)), c.expected) << c.line;
        EXPECT_EQ(render(parse_line(c.line, single)), c.expected) << c.line;
    }
    ParsedLine p = parse_line("for  \"a^&b\" ^> y & z", single);
    EXPECT_EQ(p.statements[0].pipeline[0].text, "for  \"a^&b\" ^> y & z");
    EXPECT_EQ(p.statements[0].pipeline[0].name_end, 3u);
}

// Groups: a list of statements as one command, its redirections after the ")"; groups nest and
// span line ends; a parenthesis that matches nothing is an error.
TEST(LineParser, Groups) {
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"(date) > f 2>&1", "([date]){1>f}{2>&1}"},
        {"(sort)  <in 1>out  2>&1 ", "([sort]){0<in}{1>out}{2>&1}"},
        {"(a & b) | c", "([a] & [b]) | [c]"},
        {"a && (b || c) & d", "[a] && ([b] || [c]) & [d]"},
        {"((a) & (b))", "(([a]) & ([b]))"},
        {"(a\n\n b\n)", "([a] & [b])"},
        {"( a >x)", "([a]{1>x})"},
        {"(echo \")\" ^) x)", "([echo][)][)][x])"},
        {"echo (a) b)", "[echo][(a)][b)]"},
        {"(@a & @ b)", "([a] & [b])"},
        {"(a &)", "([a])"},
        {"(:label\n a)", "([a])"},
        {"(a", " !open"},
        {"((a)", " !open"},
        {"(a))", " !close: )"},
        {")", " !close: )"},
        {"a & )", " !close: )"},
        {"(a) b", " !after: b"},
        {"()", "()"},
        {"(a) >", " !target"},
    };
    LeadBytes single;
    for (const Case& c : cases)
        EXPECT_EQ(render(parse_line(c.line, single)), c.expected) << c.line;
    std::string deep(100000, '(');
    EXPECT_EQ(parse_line(deep, single).error, ParseError::too_deep);
    std::string ifs;
    for (int i = 0; i < 100000; ++i)
        ifs += "if a==a ";
    EXPECT_EQ(parse_line(ifs + "x", single).error, ParseError::too_deep);
    ParsedLine p = parse_line("(echo hi ) & (echo a^)b)", single);
    EXPECT_EQ(p.statements[0].pipeline[0].body[0].pipeline[0].text, "echo hi");
    EXPECT_EQ(p.statements[1].pipeline[0].body[0].pipeline[0].text, "echo a)b");
}

} // namespace
} // namespace vosku::cmdproc
