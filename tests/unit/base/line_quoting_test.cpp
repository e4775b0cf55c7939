// Names written into a command line come back as the same one word through the passes that read
// quotes (variables, back-quotes) and both readers of words: the shell's statement parser and
// cmd.exe's line grammar.
#include "base/line_quoting.h"

#include <gtest/gtest.h>

#include <string>

#include "base/options.h"
#include "cmdproc/line_parser.h"
#include "exec/backquote.h"
#include "shellstate/variables.h"
#include "statement/arglist.h"
#include "statement/session.h"

namespace vosku {
namespace {

const char* const hostile_names[] = {
    "a&touch PWNED", "a&echo>victim", "x|y", "<in",  "c^d",        "(x)", "100%",
    "%PATH%",        "wow!",          "a;b", ";b",   "say \"hi\"", "\"a", "b\"",
    "it's",          "tick`ls`",      "~x",  "...x", "#x",         "@x",  "tab\there",
    "plain.txt",
};

// The name as `cmd WORD` gives it to a built-in (plain copy) and to a program through cmd.exe.
struct ReadBack {
    std::string shell;
    std::string cmd;
};

ReadBack read_back(const std::string& word) {
    std::string line = "cmd " + word;
    Session session;
    HeapString after_variables = expand_variables(session.variables, line.c_str());
    HeapString after_backquotes = shell_options.backquote
                                      ? expand_backquotes(session, after_variables.get())
                                      : std::move(after_variables);
    const char* final_line = after_backquotes ? after_backquotes.get() : "";
    ReadBack out;
    ArgList args(final_line);
    args.parse_statement();
    if (args.count == 2) {
        StrBuffer text;
        copy_argument(args, 1, text, copy_plain);
        out.shell = text.text;
    } else {
        out.shell = "<" + std::to_string(args.count) + " words>";
    }
    cmdproc::ParsedLine parsed = cmdproc::parse_line(final_line, cmdproc::LeadBytes{});
    if (parsed.error == cmdproc::ParseError::none && parsed.statements.size() == 1 &&
        parsed.statements[0].pipeline.size() == 1 &&
        parsed.statements[0].pipeline[0].words.size() == 2 &&
        parsed.statements[0].pipeline[0].redirections.empty())
        out.cmd = parsed.statements[0].pipeline[0].words[1].text;
    else
        out.cmd = "<not one word>";
    return out;
}

TEST(LineQuoting, NamesComeBackWholeOutsideAndInsideQuotes) {
    const int saved_backquote = shell_options.backquote;
    for (int backquote : {1, 0}) {
        shell_options.backquote = backquote;
        for (const char* name : hostile_names) {
            SCOPED_TRACE(std::string(name) + (backquote ? " (back-quotes on)" : ""));
            ReadBack outside = read_back(name_for_line(name, false));
            EXPECT_EQ(outside.shell, name);
            EXPECT_EQ(outside.cmd, name);
            ReadBack inside = read_back("\"" + name_for_line(name, true) + "\"");
            EXPECT_EQ(inside.shell, name);
            EXPECT_EQ(inside.cmd, name);
        }
    }
    shell_options.backquote = saved_backquote;
}

TEST(LineQuoting, OnlyNamesThatNeedThemGetQuotes) {
    EXPECT_EQ(name_for_line("plain.txt", false), "plain.txt");
    EXPECT_EQ(name_for_line("a~", false), "a~"); // a backup file
    EXPECT_EQ(name_for_line("my file", false), "\"my file\"");
    EXPECT_EQ(name_for_line("a\"b", false), "\"a\"\"b\"");
    EXPECT_EQ(name_for_line("a\"b", true), "a\"\"b");
    EXPECT_FALSE(needs_quotes(""));
    // A name of quotes alone, outside quotes.
    for (const char* quotes : {"\"", "\"\"\""}) {
        ReadBack back = read_back(name_for_line(quotes, false));
        EXPECT_EQ(back.shell, quotes);
        EXPECT_EQ(back.cmd, quotes);
    }
}

} // namespace
} // namespace vosku
