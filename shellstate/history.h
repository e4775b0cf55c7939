// The history list (every non-blank line after history substitution, numbered from the oldest),
// pass 1 of the command-line passes with its "!" references, and the history built-in. The history
// file is history_file.h.
#pragma once

#include <cstddef>
#include <cstdio>

#include "base/str_buffer.h"

namespace vosku {

class ArgList;
struct Session;

// One entry of the history list, its text stored after its link. The recall list points at
// the same text, so that an entry is kept once. Every lookup walks from the newest entry, so
// one link a node is all the list keeps (a listing turns its stretch round for the walk back).
struct HistoryNode {
    HistoryNode* older; // the previous entry, or null for the oldest
    char text[1];       // zero-terminated, allocated to its length
};

// Pass 1: substitutes "!" references (always at the line start; elsewhere as the options
// anywhere_history and history_in_doublequote allow), puts a blank after a leading "cd" or "dir"
// glued to ".", "\" or "/", echoes a line that began with "!" through print_visible, records a
// non-blank result in the history list and as the newest recall entry. Returns the new line; the
// caller keeps `line`. A reference that is not found reports error 35 and inserts nothing. May
// raise StrBuffer::MallocError.
HeapString history_substitute(const char* line);

// True when pass 1 would return `line` byte for byte (no "!", no glued "cd" or "dir"); the line
// is then recorded as history_substitute records it, so that the pass need not run. False, with
// nothing recorded, otherwise.
bool history_records_unchanged(const char* line);

// Appends a copy of `text` as the newest entry. False (and nothing recorded) when memory is short.
[[nodiscard]] bool history_append(const char* text);
// The same for the `length` bytes at `text` (no zero among them); returns the entry's text, which
// stays where it is until the history's storage is given back, or null when memory is short.
[[nodiscard]] const char* history_keep(const char* text, std::size_t length);

// Empties the list. Its storage is given back only when the recall list, which may show the
// entries' texts, is empty too.
void history_clear();

// Number of entries; the prompt's event number is history_count() + 1.
int history_count();

// The newest entry, or null when the list is empty; `older` leads to the oldest, then null.
const HistoryNode* history_newest();

// The n-th entry from the oldest (n <= 1 gives the oldest); null when there are fewer entries.
const HistoryNode* event_by_number(long n);
// The entry k steps older than the newest (k = 0 the newest); null when there are not enough.
const HistoryNode* event_by_offset(long k);
// The newest entry whose first `length` bytes equal `text` (and whose first byte equals text's).
const HistoryNode* event_by_prefix(const char* text, std::size_t length);
// The newest entry that contains `text` (an empty text matches the newest).
const HistoryNode* event_by_substring(const char* text);

// Writes `text` to `stream`; on a terminal every byte 1 to 31 is shown as "^" and the byte + 64.
void print_visible(const char* text, std::FILE* stream);

// The built-in history: lists the last entries, or all of them; on a terminal through
// print_visible, to a file or pipe as the records of the history file (history_file.h).
int cmd_history(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
