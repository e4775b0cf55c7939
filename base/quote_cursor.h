// QuoteCursor: a walk over a command line one character at a time that knows whether the
// character it stands on is inside quotes or escaped by a caret, double-byte characters stepped
// whole. The passes and the statement parser walk their lines with it.
#pragma once

#include "base/char_tables.h"

namespace vosku {

// How a walk reads quotes and carets. Double quotes always quote.
struct QuoteRules {
    bool single_quotes = false; // "'" quotes too, outside double quotes (the option single_quote)
    bool carets = false;        // "^" outside quotes escapes the character after it
    bool double_bytes = true;   // a lead byte and the byte after it are one character
};

class QuoteCursor {
public:
    // Walks from `text` up to its terminator.
    QuoteCursor(const char* text, QuoteRules rules) noexcept : p_(text), rules_(rules) {}
    // Walks the bytes [text, end); a terminator ends the walk too.
    QuoteCursor(const char* text, const char* end, QuoteRules rules) noexcept
        : p_(text), end_(end), counted_(true), rules_(rules) {}

    const char* position() const noexcept { return p_; }
    char byte() const noexcept { return *p_; }
    bool at_end() const noexcept { return (counted_ && p_ >= end_) || *p_ == '\0'; }

    // Bytes of the character here: 2 for a lead byte whose second byte is still in the text.
    int width() const noexcept {
        return rules_.double_bytes && is_lead_byte(*p_) && (!counted_ || p_ + 1 < end_) &&
                       p_[1] != '\0'
                   ? 2
                   : 1;
    }

    bool in_double_quotes() const noexcept { return in_double_; }
    bool in_single_quotes() const noexcept { return in_single_; }
    bool quoted() const noexcept { return in_double_ || in_single_; }
    // The character here follows a caret that escapes it.
    bool escaped() const noexcept { return escaped_; }

    // The character here opens or closes a quoted stretch.
    bool at_quote() const noexcept {
        if (escaped_) return false;
        if (*p_ == '"') return !in_single_;
        return *p_ == '\'' && rules_.single_quotes && !in_double_;
    }
    // The character here is a caret that escapes the next one.
    bool at_caret() const noexcept { return *p_ == '^' && rules_.carets && !escaped_ && !quoted(); }

    // To the next character: a quote here opens or closes its stretch, a caret escapes the next.
    void step() noexcept {
        if (at_quote()) {
            if (*p_ == '"')
                in_double_ = !in_double_;
            else
                in_single_ = !in_single_;
        }
        const bool caret = at_caret();
        p_ += width();
        escaped_ = caret;
    }

    // To `position`, further on in the same text, without reading what lies between: the quotes
    // stay as they are and no caret escapes the character there.
    void skip_to(const char* position) noexcept {
        p_ = position;
        escaped_ = false;
    }

private:
    const char* p_;
    const char* end_ = nullptr;
    bool counted_ = false;
    QuoteRules rules_;
    bool in_double_ = false;
    bool in_single_ = false;
    bool escaped_ = false;
};

} // namespace vosku
