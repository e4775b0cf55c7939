// The statement parser: one statement of a line into an ArgList.
#include "exec/arglist.h"

#include <cstring>

#include "base/char_tables.h"
#include "base/text.h"

namespace vosku {

namespace {

// A redirection starts here: "<", ">", "1>" or "2>".
bool at_redirection(const char* p) {
    // A digit counts only when ">" follows it directly, so "2>" matches while "2 >" and "2<" do
    // not match at the digit.
    return *p == '<' || *p == '>' || ((*p == '1' || *p == '2') && p[1] == '>');
}

// The separator kind at p (0 when there is none) and its length in bytes.
int separator_at(const char* p, int& length) {
    // Two-byte forms are tested before the single byte, otherwise "&&" would come back as two "&"
    // separators. Reading p[1] is in bounds because it is at worst the terminator.
    switch (*p) {
    case '\0':
        // Length 0 keeps the cursor on the terminator instead of stepping past it.
        length = 0;
        return sep_end;
    case '&':
        length = 2;
        if (p[1] == '&') return sep_and;
        if (p[1] == ';') return sep_amp_semi;
        length = 1;
        return sep_amp;
    case '|':
        length = 2;
        if (p[1] == '|') return sep_or;
        if (p[1] == '&') return sep_pipe_both;
        length = 1;
        return sep_pipe;
    default:
        return sep_none;
    }
}

} // namespace

ArgList::ArgList(const char* position)
    : cursor(position), next(nullptr), separator_start(nullptr), separator(0), count(0),
      capacity(capacity_step), inline_words(), words(inline_words), parse_error(0) {}

ArgList::~ArgList() {
    redirections[2].close_stream();
    redirections[1].close_stream();
    redirections[0].close_stream();
    // The array is on the heap only once the list has outgrown inline_words, which is part of the
    // object.
    if (words != inline_words) delete[] words;
}

TextSpan ArgList::word(int i) const {
    if (i < 0 || i >= count) return TextSpan{};
    return words[i];
}

// Collects words from cursor until a separator and returns its kind, or -1 when a redirection
// fails. count is not reset here, so words are added after those already held.
int ArgList::parse_statement() {
    for (RedirectSlot& slot : redirections)
        slot.reset();
    separator = sep_none;
    for (;;) {
        // Checked before every item, so there is room for a new word and for the empty span that
        // ends the list.
        if (count + 1 >= capacity) {
            // Grow by one step; the new slots start empty.
            TextSpan* grown = new TextSpan[capacity + capacity_step]();
            std::memcpy(static_cast<void*>(grown), words, sizeof(TextSpan) * count);
            if (words != inline_words) delete[] words;
            words = grown;
            capacity += capacity_step;
        }
        while (is_blank(*cursor))
            ++cursor;

        int length = 0;
        int kind = separator_at(cursor, length);
        if (kind != sep_none) {
            separator_start = cursor;
            cursor += length;
            next = cursor;
            separator = kind;
            words[count] = TextSpan{};
            return kind;
        }
        if (at_redirection(cursor)) {
            if (parse_redirection(*this) < 0) {
                // No separator has been reached on this path, so next and separator_start are not
                // set here.
                parse_error = -1;
                words[count] = TextSpan{};
                return -1;
            }
            continue;
        }

        const char* start = cursor;
        const char* p = cursor;
        // Quotes and carets stay in the span: a"b c"^&d is one word of 9 bytes.
        while (*p != '\0' && !is_blank(*p) && *p != '&' && *p != '|' && !at_redirection(p)) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c == '^') {
                ++p;
                // A caret at the end of the line must not carry p past the terminator.
                if (*p == '\0') break;
                if (is_lead_byte(static_cast<unsigned char>(*p)) && p[1] != '\0') ++p;
                ++p;
            } else if (c == '"') {
                ++p;
                while (*p != '\0' && *p != '"') {
                    if (is_lead_byte(static_cast<unsigned char>(*p)) && p[1] != '\0') ++p;
                    ++p;
                }
                // An unclosed quote runs to the end of the line.
                if (*p == '"') ++p;
            } else if (is_lead_byte(c) && p[1] != '\0') {
                p += 2;
            } else {
                ++p;
            }
        }
        cursor = p;
        words[count] = TextSpan(start, static_cast<int>(p - start));
        ++count;
    }
}

} // namespace vosku
