// The grammar of a cmd.exe line: quotes, carets, separators, pipes, redirections and words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vosku::cmdproc {

// The lead bytes of the current code page's double-byte characters.
struct LeadBytes {
    bool is_lead[256] = {};
};

// How the statement after a separator is run.
enum class Separator {
    end,       // no statement follows
    always,    // "&": run the next statement whatever the status
    if_ok,     // "&&": only after status 0
    if_failed, // "||": only after a non-zero status
};

enum class RedirectKind {
    input,     // <file
    output,    // >file, n>file
    append,    // >>file, n>>file
    duplicate, // n>&m
};

// One redirection of a command, in the order written.
struct Redirection {
    int fd = 1; // the descriptor redirected: 0, 1 or 2
    RedirectKind kind = RedirectKind::output;
    int source = -1;    // duplicate: the descriptor copied (2>&1 has fd 2, source 1)
    bool both = false;  // >&file: output and errors go to the file
    std::string target; // the file name, quotes and carets removed
};

// One word after quote removal.
struct Word {
    std::string text;
    bool quoted = false;       // the word began with a double quote (a START title)
    bool quotes_in_it = false; // a quoted stretch occurs in it: text, not a path to make up
    // An unquoted, unescaped "*" or "?" occurs in it, and no quoted or escaped one: a Linux
    // program gets the matching names in its place.
    bool wildcard = false;
};

struct Statement;

// The condition of an IF, as the line gives it.
struct IfCondition {
    enum class Kind {
        errorlevel, // ERRORLEVEL n: the error level is n or more
        exist,      // EXIST name: a file or directory matches
        defined,    // DEFINED name: the variable is set
        compare,    // a==b, or a EQU b and its siblings
    };
    enum class Compare { equal_signs, equ, neq, lss, leq, gtr, geq };
    Kind kind = Kind::compare;
    Compare op = Compare::equal_signs;
    bool negate = false;      // NOT
    bool ignore_case = false; // /I
    // compare: both words as typed, quotes kept; otherwise `left` is the number or the name
    // with its quotes removed.
    std::string left;
    std::string right;
};

// One command of a pipeline: a simple command (words), a group "( ... )" or an IF.
struct Command {
    enum class Kind { simple, group, if_command };
    Kind kind = Kind::simple;
    std::vector<Word> words; // an IF has the one word "if"; a group none
    // A group's redirections apply to all it runs; an IF has none of its own (they belong to
    // the commands it runs).
    std::vector<Redirection> redirections;
    // The command's bytes as typed, with carets applied, quotes kept and redirections left
    // out; trailing blanks that were neither quoted nor escaped are dropped. ECHO and SET
    // read their argument from here; REM and FOR hold the rest of their statement here.
    std::string text;
    std::size_t name_end = 0; // offset in text just after the first word
    // A group: the statements inside. An IF: what runs when the condition holds.
    std::vector<Statement> body;
    // An IF: its condition, and what runs after ELSE when it does not hold.
    IfCondition condition;
    bool has_else = false;
    std::vector<Statement> else_body;
};

// Commands joined by "|", and the separator to the next statement.
struct Statement {
    std::vector<Command> pipeline;
    Separator next = Separator::end;
};

enum class ParseError {
    none,
    missing_target, // a redirection with nothing after it
    empty_command,  // a separator or "|" with nothing on one side
    open_group,     // a "(" not closed before the end of the text
    stray_close,    // a ")" where no group is open
    after_group,    // a word after the ")" of a group
    bad_condition,  // an IF condition that cannot be read, or IF without a command
    too_deep,       // groups and IFs nested deeper than the parser goes
};

struct ParsedLine {
    std::vector<Statement> statements;
    ParseError error = ParseError::none;
    std::string detail; // for an error: what was found where it went wrong, as typed
};

// Which grammar a line follows: a line handed over with /C, or a line of a batch file. Both
// read the same statements; the source only decides which names are internal commands.
enum class LineSource { command_line, batch_file };

// Parses a whole line: statements joined by separators. "(" at the start of a command opens a
// group, which the first ")" outside quotes ends; inside a group (a batch file's block) a line
// end acts as "&", a quoted stretch ends with its line, a "@" before a command is dropped and a
// ":" at the start of a statement makes the rest of its line a remark. IF reads its condition,
// then takes the rest of the line (or of its group) as its command; a group as that command may
// be followed by ELSE and the other command. FOR and REM also take the rest of their statement
// as text. An unbalanced quote runs to the end of the line; a caret at the end is dropped. A
// single "&" at the end of the line is allowed. On a syntax error `error` and `detail` are set,
// `statements` is empty and nothing is to run.
ParsedLine parse_line(std::string_view line, const LeadBytes& lead,
                      LineSource source = LineSource::command_line);

// The message for a syntax error of parse_line, without a line end.
std::string syntax_error_text(const ParsedLine& parsed);

} // namespace vosku::cmdproc
