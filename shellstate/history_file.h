// The history file: the entries as `history` writes them to a file or pipe, and loading such a
// file back (source -h).
//
// Each entry is one record, "%4d : " with its number and then its text, ended by a line end;
// an ordinary entry (one line, however long) is that one line. A record continues on the next
// line when its line ends in an odd number of carets: the last caret and the line end stand for
// one line end of the text, as "^" at the end of a typed line continues it. In every line of a
// record the carets that end it are written doubled, so a text line that ends in carets keeps
// them. So "make^" + line end + "all" (an entry typed on two lines) is written
//     "   7 : make^" / "all"
// and the entry "echo ^" as "   8 : echo ^^".
#pragma once

#include <cstdio>
#include <string>

namespace vosku {

// Writes one entry as a record of the history file.
void write_history_entry(std::FILE* stream, long number, const char* text);

// Appends one entry as a record of the history file to `out`.
void append_history_entry(std::string& out, long number, const char* text);

// Appends the start of a record, "%4ld : " with the entry's number.
void append_history_number(std::string& out, long number);

// Appends the entries of a history file and pushes each onto the recall list. A line without a
// ":", or that ends within the two bytes after its first ":", is skipped; the text starts two
// bytes after that ":". Lines are taken whole, however long. -1 when the file cannot be opened,
// otherwise 0.
[[nodiscard]] int history_load(const char* path);

} // namespace vosku
