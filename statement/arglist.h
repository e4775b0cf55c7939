// ArgList: one parsed statement of a command line, and the ways built-ins copy its words out.
#pragma once

#include <cstdio>
#include <vector>

#include "base/str_buffer.h"
#include "base/text_span.h"
#include "statement/redirect.h"

namespace vosku {

struct Session;

// How a statement ends (ArgList::separator).
enum Separator : int {
    sep_none = 0,      // not found yet (only while parsing)
    sep_end = 1,       // end of the line
    sep_amp_semi = 2,  // "&;"  unconditional (pass 2's form of ";")
    sep_amp = 3,       // "&"   unconditional
    sep_and = 4,       // "&&"  next only after success
    sep_or = 5,        // "||"  next only after failure
    sep_pipe = 6,      // "|"   output piped into the rest of the line
    sep_pipe_both = 7, // "|&"  output and errors piped into the rest of the line
};

// The statements of a text as its parse gives them, known without parsing the text again: the
// alias pass writes a line that reads back as it parsed it, and says so here. Words and
// separators are offsets into `text`.
struct PreparedLine {
    struct Statement {
        int first_word;       // index in `words`
        int word_count;       // at least 1, below ArgList::capacity_step
        int separator;        // its kind (never sep_none)
        int separator_offset; // where the separator text begins
        int separator_length;
    };
    struct Word {
        int offset;
        int length;
    };
    const char* text = nullptr; // the text the statements are of; null: none known
    std::vector<Statement> statements;
    std::vector<Word> words;

    void clear() {
        text = nullptr;
        statements.clear();
        words.clear();
    }
};

// Copy modes of copy_argument/copy_rest: two independent flags.
enum CopyMode : unsigned {
    copy_plain = 0,     // quotes and carets removed
    copy_quoted = 1,    // double quotes kept, carets removed
    copy_converted = 2, // as plain, with "-" -> "/" at a word start and "/" -> "\"
};

class ArgList {
public:
    static constexpr int capacity_step = 30;

    // An empty statement starting at `position` (a byte of a zero-terminated line).
    explicit ArgList(const char* position);
    // Closes the redirection streams (error, output, input) and frees a heap word array.
    ~ArgList();
    ArgList(const ArgList&) = delete;
    ArgList& operator=(const ArgList&) = delete;

    // Parses one statement from `cursor`: words, redirections, separator. Returns the separator
    // kind, or -1 when a redirection lacked its target (parse_error is then -1).
    int parse_statement();

    // Takes statement `index` of `prepared` (of the text this ArgList starts in) as
    // parse_statement would have read it.
    void take_prepared(const PreparedLine& prepared, int index);

    // Word `i` (an empty span at or beyond `count`).
    TextSpan word(int i) const;

    const char* cursor;          // parse position
    const char* next;            // first byte of the following statement
    const char* separator_start; // first byte of the separator: the end of this statement's text
    int separator;
    int count;
    int capacity;
    // The first words, left unset until the parser sets them (a statement needs few of them).
    union {
        TextSpan inline_words[capacity_step];
    };
    TextSpan* words; // inline_words, or a heap array after growth; words[count] is empty
    int parse_error; // 0, or -1 when a redirection had no target
    // The last word ran to the end of the text inside quotes, after an escaping caret or as a
    // lead byte without its second byte: a blank written after it would become part of it.
    bool last_word_open = false;
    RedirectSlot redirections[3];
};

// Copies word `index` into the fixed array behind `dest`; returns the advanced cursor, with the
// text terminated. A full array cuts the text at its last byte. No word: an empty text.
SmartPtr copy_argument(const ArgList& args, int index, SmartPtr dest, unsigned mode);
// Appends word `index` to `dest` (may raise StrBuffer::MallocError).
void copy_argument(const ArgList& args, int index, StrBuffer& dest, unsigned mode);

// Copies the statement's text from the start of word `index` to separator_start (later words,
// blanks and redirection text included); same destinations and cutting as copy_argument.
SmartPtr copy_rest(const ArgList& args, int index, SmartPtr dest, unsigned mode);
void copy_rest(const ArgList& args, int index, StrBuffer& dest, unsigned mode);

// A built-in in the classic form: its session, argument count, argument vector (null-ended),
// output stream.
using ArgvBuiltin = int (*)(Session& session, int argc, char** argv, std::FILE* out, ArgList& args);

// Copies every word in plain mode into its own buffer and calls `function` with the stream from
// open_output. Error 13 ("vosku") and -1 when there is no stream.
int call_with_argv(Session& session, ArgList& args, ArgvBuiltin function);

} // namespace vosku
