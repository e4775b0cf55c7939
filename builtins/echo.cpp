// The built-ins echo (text with caret escapes) and lecho (the words of a statement in brackets).
#include "builtins/echo.h"

#include <cstdio>
#include <string>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/text.h"
#include "statement/arglist.h"

namespace vosku {

namespace {

// True when the text is the word ON or OFF alone (letter case ignored), followed only by blanks
// and perhaps a redirection: "echo off" and "echo ON >x" write nothing, "echo online" is text.
bool is_switch_word(const char* p, const char* end, std::string_view word) {
    if (!starts_with_ascii_nocase({p, static_cast<std::size_t>(end - p)}, word)) return false;
    p += word.size();
    while (p < end && is_blank(*p))
        ++p;
    if (p >= end || *p == '>' || *p == '<') return true;
    return (*p == '1' || *p == '2') && p + 1 < end && p[1] == '>';
}

// Writes bytes, holding back blanks met outside quotes until something else follows: blanks that
// end the walked text (the ones before a redirection or the statement's end) are not written.
class EchoWriter {
public:
    explicit EchoWriter(std::FILE* out) : out_(out) {}
    void put(char c) {
        if (!pending_.empty()) {
            std::fwrite(pending_.data(), 1, pending_.size(), out_);
            pending_.clear();
        }
        std::putc(c, out_);
    }
    void put(const char* text, std::size_t length) {
        if (!pending_.empty()) {
            std::fwrite(pending_.data(), 1, pending_.size(), out_);
            pending_.clear();
        }
        std::fwrite(text, 1, length, out_);
    }
    void hold_blank(char c) { pending_.push_back(c); }

private:
    std::FILE* out_;
    std::string pending_; // blanks held back; short runs need no allocation
};

// The escape letters after "^" and the bytes they stand for.
int escape_byte(char c) {
    switch (c) {
    case 'a':
        return 7;
    case 'e':
        return 27;
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'q':
        return '"';
    case 'r':
        return 13;
    case 't':
        return 9;
    case 'v':
        return 11;
    default:
        return -1;
    }
}

// The end of the run of bytes from `p` that are written as they stand: no terminator, caret,
// double quote or lead byte and, outside quotes, no blank and no redirection.
const char* plain_run(const char* p, const char* end, bool quoted) {
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\0' || c == '^' || c == '"' || is_lead_byte(c)) break;
        if (quoted) continue;
        if (is_blank(c) || c == '>' || c == '<') break;
        if ((c == '1' || c == '2') && p + 1 < end && p[1] == '>') break;
    }
    return p;
}

} // namespace

bool echo_text(std::FILE* out, const char* p, const char* end) {
    EchoWriter writer(out);
    bool quoted = false;
    while (p < end && *p != '\0') {
        if (const char* run = plain_run(p, end, quoted); run != p) {
            writer.put(p, static_cast<std::size_t>(run - p));
            p = run;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(*p);
        if (is_lead_byte(c) && p + 1 < end) {
            writer.put(p[0]);
            writer.put(p[1]);
            p += 2;
            continue;
        }
        if (c == '^') {
            ++p;
            if (p >= end || *p == '\0') break;
            char e = *p;
            if (e == '"') {
                writer.put('^');
                quoted = !quoted;
                ++p;
            } else if (e == 'c') {
                return false;
            } else if (e >= '0' && e <= '9') {
                int value = 0;
                for (int digits = 0; digits < 4 && p < end && *p >= '0' && *p <= '9'; ++digits)
                    value = value * 8 + (*p++ - '0');
                writer.put(static_cast<char>(value & 0xFF));
            } else if (escape_byte(e) >= 0) {
                writer.put(static_cast<char>(escape_byte(e)));
                ++p;
            } else if (is_lead_byte(static_cast<unsigned char>(e)) && p + 1 < end) {
                writer.put(p[0]);
                writer.put(p[1]);
                p += 2;
            } else {
                writer.put(e);
                ++p;
            }
            continue;
        }
        if (!quoted &&
            (c == '>' || c == '<' || ((c == '1' || c == '2') && p + 1 < end && p[1] == '>')))
            break;
        if (c == '"') {
            if (p + 1 < end && p[1] == '"') {
                writer.put('"');
                p += 2;
            } else {
                quoted = !quoted;
                ++p;
            }
            continue;
        }
        if (!quoted && is_blank(static_cast<char>(c)))
            writer.hold_blank(static_cast<char>(c));
        else
            writer.put(static_cast<char>(c));
        ++p;
    }
    return true;
}

int cmd_echo(Session&, std::FILE*, ArgList& args) {
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output);
        return 1;
    }
    if (args.count < 2) {
        std::putc('\n', out);
        return 0;
    }
    const char* text = args.words[1].text;
    const char* end = args.separator_start;
    if (is_switch_word(text, end, "OFF") || is_switch_word(text, end, "ON")) return 0;
    if (echo_text(out, text, end)) std::putc('\n', out);
    return 0;
}

int cmd_lecho(Session&, std::FILE*, ArgList& args) {
    for (int i = 0; i < args.count; ++i)
        std::printf("[%.*s] ", args.words[i].length, args.words[i].text);
    std::putc('\n', stdout);
    return 0;
}

} // namespace vosku
