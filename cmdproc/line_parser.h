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

// One command of a pipeline.
struct Command {
    std::vector<Word> words;
    std::vector<Redirection> redirections;
    // The command's bytes as typed, with carets applied, quotes kept and redirections left
    // out; trailing blanks that were neither quoted nor escaped are dropped. ECHO and SET
    // read their argument from here.
    std::string text;
    std::size_t name_end = 0; // offset in text just after the first word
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
};

struct ParsedLine {
    std::vector<Statement> statements;
    ParseError error = ParseError::none;
};

// Which grammar a line follows: a line handed over with /C, or a line of a batch file, where
// IF and FOR also take the rest of the line (their condition or set, and the command they run).
enum class LineSource { command_line, batch_file };

// Parses a whole line. An unbalanced quote runs to the end of the line; a caret at the end is
// dropped. A single "&" at the end of the line is allowed and ends the last statement. A REM
// command takes the rest of the line as its text, as typed. On a syntax error `error` is set
// and `statements` holds what was parsed before it.
ParsedLine parse_line(std::string_view line, const LeadBytes& lead,
                      LineSource source = LineSource::command_line);

} // namespace vosku::cmdproc
