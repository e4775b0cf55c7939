// The statement parser: one statement of a line into an ArgList.
#include "statement/arglist.h"

#include <cstring>

#include "base/options.h"
#include "base/quote_cursor.h"
#include "base/text.h"

namespace vosku {

namespace {

// A redirection starts here: "<", ">", "1>" or "2>".
bool at_redirection(const char* p) {
    return *p == '<' || *p == '>' || ((*p == '1' || *p == '2') && p[1] == '>');
}

// The separator kind at p (0 when there is none) and its length in bytes.
int separator_at(const char* p, int& length) {
    switch (*p) {
    case '\0':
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

// What a byte outside quotes and carets does to a word: 0 it may end the word or change how the
// rest is read (the terminator, a blank, a quote, a caret, "&", "|", "<", ">"); 2 it starts a
// redirection when ">" follows ("1", "2"); 1 nothing.
struct WordBytes {
    unsigned char kind[256];
    constexpr WordBytes() : kind() {
        for (int c = 0; c < 256; ++c)
            kind[c] = 1;
        for (unsigned char c : {'\0', ' ', '\t', '"', '\'', '^', '&', '|', '<', '>'})
            kind[c] = 0;
        kind[static_cast<unsigned char>('1')] = kind[static_cast<unsigned char>('2')] = 2;
    }
};
constexpr WordBytes word_bytes;

// The first byte from `p` on that the walk of a word outside quotes and carets must look at:
// the bytes before it are single-byte characters that neither end the word nor change its quotes.
const char* skip_plain(const char* p) {
    for (;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const unsigned char kind = word_bytes.kind[c];
        if (kind == 0 || (kind == 2 && p[1] == '>') || is_lead_byte(c)) return p;
    }
}

// The same inside quotes closed by `closing`: only that quote, a lead byte and the terminator
// matter there.
const char* skip_quoted(const char* p, char closing) {
    while (*p != '\0' && *p != closing && !is_lead_byte(*p))
        ++p;
    return p;
}

} // namespace

ArgList::ArgList(const char* position)
    : cursor(position), next(nullptr), separator_start(nullptr), separator(0), count(0),
      capacity(capacity_step), words(inline_words), parse_error(0) {
    inline_words[0] = TextSpan{};
}

ArgList::~ArgList() {
    for (int fd = 2; fd >= 0; --fd)
        if (redirections[fd].stream != nullptr) redirections[fd].close_stream();
    if (words != inline_words) delete[] words;
}

void ArgList::take_prepared(const PreparedLine& prepared, int index) {
    const PreparedLine::Statement& statement = prepared.statements[static_cast<std::size_t>(index)];
    const char* text = prepared.text;
    for (int i = 0; i < statement.word_count; ++i) {
        const PreparedLine::Word& word =
            prepared.words[static_cast<std::size_t>(statement.first_word + i)];
        words[i] = TextSpan(text + word.offset, word.length);
    }
    count = statement.word_count;
    words[count] = TextSpan{};
    separator = statement.separator;
    separator_start = text + statement.separator_offset;
    next = separator_start + statement.separator_length;
    cursor = next;
}

TextSpan ArgList::word(int i) const {
    if (i < 0 || i >= count) return TextSpan{};
    return words[i];
}

int ArgList::parse_statement() {
    for (RedirectSlot& slot : redirections)
        if (slot.stream != nullptr || slot.flags != 0 || slot.target_length != 0 || !slot.empty())
            slot.reset();
    separator = sep_none;
    for (;;) {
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
                parse_error = -1;
                words[count] = TextSpan{};
                return -1;
            }
            continue;
        }

        // The word runs to a blank, a separator or a redirection outside quotes and carets
        // (single quotes quote too while the option single_quote is on).
        // Runs of bytes that change nothing are passed over whole.
        const char* start = cursor;
        QuoteCursor walk(start, {.single_quotes = shell_options.single_quote != 0, .carets = true});
        bool lone_lead = false; // the character last stepped over is a lead byte alone
        for (;;) {
            const char* p = walk.position();
            const char* skipped = walk.escaped() ? p
                                  : walk.quoted()
                                      ? skip_quoted(p, walk.in_double_quotes() ? '"' : '\'')
                                      : skip_plain(p);
            if (skipped != p) {
                walk.skip_to(skipped);
                p = skipped;
                lone_lead = false;
            }
            if (walk.at_end()) break;
            if (!walk.quoted() && !walk.escaped() &&
                (is_blank(*p) || *p == '&' || *p == '|' || at_redirection(p)))
                break;
            lone_lead = walk.width() == 1 && is_lead_byte(*p);
            walk.step();
        }
        last_word_open = walk.at_end() && (walk.quoted() || walk.escaped() || lone_lead);
        cursor = walk.position();
        words[count] = TextSpan(start, static_cast<int>(cursor - start));
        ++count;
    }
}

} // namespace vosku
