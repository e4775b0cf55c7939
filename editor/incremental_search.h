// Incremental search of the recall list (the commands i_search and rev_i_search).
#pragma once

namespace vosku {

class Shell;
struct RecallNode;

// The longest search text, in bytes; further characters are ignored.
constexpr int ISEARCH_TEXT_MAX = 255;

// A line found: its entry (null when none) and the byte index of the search text in it.
struct SearchHit {
    const RecallNode* entry = nullptr;
    int offset = 0;
};

// The first entry from start on, following the older (search_older) or newer (search_newer)
// links, whose text holds the `length` bytes of text (a case-sensitive byte search, first
// occurrence). When none does (or start is null), the bell byte goes to the standard error
// stream whatever the option beep says, and the hit has no entry.
SearchHit search_older(const RecallNode* start, const char* text, int length);
SearchHit search_newer(const RecallNode* start, const char* text, int length);

// Runs an incremental search in the editor, towards older lines when reverse, until a key other
// than a character or a search key ends it. That key then takes its ordinary effect, except
// Enter (accept_line), which leaves the found line waiting in the editor. A result code.
int isearch(Shell& editor, bool reverse);

} // namespace vosku
