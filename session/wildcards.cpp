// Wildcard expansion: file-system candidates checked with POSIX fnmatch rules, name order, and the
// csh-style path modifiers.
#include "session/wildcards.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/char_tables.h"
#include "base/text.h"
#include "session/dirscan.h"

namespace vosku {

namespace {

bool is_separator(unsigned char c) {
    return c == '\\' || c == '/' || c == ':';
}

// The character at `p` as one number (a double-byte character as lead * 256 + trail) and the
// position after it.
unsigned read_char(const char*& p) {
    const char* after = next_char(p);
    unsigned c = static_cast<unsigned char>(*p);
    if (after - p == 2) c = c << 8 | static_cast<unsigned char>(p[1]);
    p = after;
    return c;
}

unsigned fold(unsigned c) {
    return c < 256 ? static_cast<unsigned char>(lower_map[c]) : c;
}

// The POSIX character classes, tested on the byte as it is (as the C library does even when
// folding case).
bool in_class(const char* name, std::size_t length, unsigned c, bool& known) {
    known = true;
    auto is = [&](const char* class_name) {
        return std::strlen(class_name) == length && std::memcmp(class_name, name, length) == 0;
    };
    bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z', digit = c >= '0' && c <= '9';
    bool alpha = upper || lower;
    bool print = c >= 0x20 && c < 0x7f;
    if (is("alpha")) return alpha;
    if (is("digit")) return digit;
    if (is("alnum")) return alpha || digit;
    if (is("upper")) return upper;
    if (is("lower")) return lower;
    if (is("space")) return is_space(c);
    if (is("blank")) return is_blank(c);
    if (is("punct")) return print && c != ' ' && !alpha && !digit;
    if (is("print")) return print;
    if (is("graph")) return print && c != ' ';
    if (is("cntrl")) return c < 0x20 || c == 0x7f;
    if (is("xdigit")) return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    known = false;
    return false;
}

// Matches the bracket expression starting after "[" at `p` against the character `c` (folded:
// `folded_c`). On success of parsing, `p` is moved past the closing "]" and `matched` set; a
// bracket without its "]" returns false (the "[" is then an ordinary character).
bool match_bracket(const char*& p, unsigned c, bool& matched) {
    const char* q = p;
    bool negate = false;
    if (*q == '!' || *q == '^') {
        negate = true;
        ++q;
    }
    unsigned folded_c = fold(c);
    bool found = false;
    bool first = true;
    for (;;) {
        if (*q == '\0') return false;
        if (*q == ']' && !first) {
            ++q;
            break;
        }
        first = false;
        if (*q == '[' && q[1] == ':') {
            const char* class_start = q + 2;
            const char* end = std::strstr(class_start, ":]");
            if (end != nullptr) {
                bool known = false;
                bool in =
                    in_class(class_start, static_cast<std::size_t>(end - class_start), c, known);
                if (known) {
                    if (in) found = true;
                    q = end + 2;
                    continue;
                }
            }
        }
        if (*q == '\\' && q[1] != '\0') ++q;
        unsigned low = fold(read_char(q));
        unsigned high = low;
        if (*q == '-' && q[1] != ']' && q[1] != '\0') {
            ++q;
            if (*q == '\\' && q[1] != '\0') ++q;
            high = fold(read_char(q));
        }
        if (folded_c >= low && folded_c <= high) found = true;
    }
    p = q;
    matched = found != negate;
    return true;
}

} // namespace

bool posix_name_match(const char* pattern, const char* name) {
    const char* p = pattern;
    const char* n = name;
    const char* star_p = nullptr; // pattern position after the last "*"
    const char* star_n = nullptr; // name position that "*" is currently taken to end at
    while (true) {
        if (*p == '*') {
            while (*p == '*')
                ++p;
            if (*p == '\0') return true;
            star_p = p;
            star_n = n;
            continue;
        }
        bool step_ok = false;
        if (*n != '\0') {
            const char* n_after = n;
            unsigned c = read_char(n_after);
            if (*p == '?') {
                ++p;
                n = n_after;
                step_ok = true;
            } else if (*p == '[') {
                const char* q = p + 1;
                bool matched = false;
                if (match_bracket(q, c, matched)) {
                    if (matched) {
                        p = q;
                        n = n_after;
                        step_ok = true;
                    }
                } else if (c == '[') {
                    ++p;
                    n = n_after;
                    step_ok = true;
                }
            } else if (*p != '\0') {
                const char* q = p;
                if (*q == '\\') ++q;
                if (*q != '\0') {
                    unsigned pc = read_char(q);
                    if (fold(pc) == fold(c)) {
                        p = q;
                        n = n_after;
                        step_ok = true;
                    }
                }
            }
        } else if (*p == '\0') {
            return true;
        }
        if (step_ok) continue;
        // Mismatch: let the last "*" take one more character of the name.
        if (star_p == nullptr || *star_n == '\0') return false;
        read_char(star_n);
        n = star_n;
        p = star_p;
    }
}

namespace {

// A name with its first 16 bytes as two big-endian numbers, so that most comparisons are decided
// without touching the (scattered) texts.
struct SortKey {
    std::uint64_t high;
    std::uint64_t low;
    const char* text;
    std::size_t index;
};

SortKey sort_key(const char* text, std::size_t index) {
    unsigned char bytes[16] = {};
    for (std::size_t i = 0; i < 16 && text[i] != '\0'; ++i)
        bytes[i] = static_cast<unsigned char>(text[i]);
    SortKey key{0, 0, text, index};
    for (int i = 0; i < 8; ++i)
        key.high = key.high << 8 | bytes[i];
    for (int i = 8; i < 16; ++i)
        key.low = key.low << 8 | bytes[i];
    return key;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Byte order: the keys first. Name order differs only between two digit-led names, a block that
// sits between the bytes below and above the digits, so outside it byte order holds, and any
// correct sort of this total order gives the order of the classic exchange sort.
bool key_before(const SortKey& a, const SortKey& b, NameOrder order) {
    if (order == NameOrder::names && is_digit(a.text[0]) && is_digit(b.text[0]))
        return compare_natural(a.text, b.text) < 0;
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return std::strcmp(a.text, b.text) < 0;
}

void sort_in(NameOrder order, std::vector<HeapString>& names) {
    if (names.size() < 2) return;
    std::vector<SortKey> keys;
    keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        keys.push_back(sort_key(names[i].get(), i));
    std::sort(keys.begin(), keys.end(),
              [order](const SortKey& a, const SortKey& b) { return key_before(a, b, order); });
    std::vector<HeapString> sorted;
    sorted.reserve(names.size());
    for (const SortKey& key : keys)
        sorted.push_back(std::move(names[key.index]));
    names.swap(sorted);
}

} // namespace

std::vector<HeapString> expand_wildcards(const char* word, NameOrder order) {
    std::vector<HeapString> result;
    bool wildcard = false;
    const char* name_pattern = word;
    unsigned char last = 0;
    for (const char* p = word; *p != '\0'; p = next_char(p)) {
        last = static_cast<unsigned char>(*p);
        if (next_char(p) - p == 2) {
            last = 0x80; // neither a separator nor a wildcard
            continue;
        }
        if (*p == '*' || *p == '?') wildcard = true;
        if (is_separator(last)) name_pattern = p + 1;
    }
    if (!wildcard || is_separator(last)) return result;
    std::size_t dir_length = static_cast<std::size_t>(name_pattern - word);
    bool dot_names = *name_pattern == '.';

    // The file system's matching selects the candidates. It knows no "[...]" sets, so for a
    // pattern holding one every name of the directory is a candidate and the check below decides.
    bool has_set = false;
    for (const char* p = name_pattern; *p != '\0'; p = next_char(p))
        if (*p == '[') has_set = true;
    DirScan scan;
    scan.query_ea_size = false;
    scan.names_only = true;
    if (has_set) {
        std::string directory(word, dir_length);
        scan.open_directory(directory.empty() ? "." : directory.c_str(), all_file_attributes);
    } else {
        scan.open_pattern(word, all_file_attributes);
    }
    for (; scan.valid(); scan.next()) {
        const char* name = scan.name();
        if (name[0] == '.') {
            if (!dot_names) continue;
            // "." and ".." are no names of the directory's own: ".*" means its dot files.
            if (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')) continue;
        }
        if (!posix_name_match(name_pattern, name)) continue;
        std::size_t name_length = std::strlen(name);
        char* text = static_cast<char*>(std::malloc(dir_length + name_length + 1));
        if (text == nullptr) throw MallocError();
        std::memcpy(text, word, dir_length);
        std::memcpy(text + dir_length, name, name_length + 1);
        result.emplace_back(text);
    }
    sort_in(order, result);
    return result;
}

void sort_names(std::vector<HeapString>& names) {
    sort_in(NameOrder::names, names);
}

bool apply_modifier(std::string_view text, int letter, std::string_view& result) {
    // Positions of the last separator and of the last "." of the last component, stepping over
    // double-byte characters whose trail byte may look like either.
    std::size_t tail_start = 0; // first byte after the last separator
    std::size_t dot = std::string_view::npos;
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_lead_byte(c) && i + 1 < text.size()) {
            i += 2;
            continue;
        }
        if (is_separator(c)) {
            tail_start = i + 1;
            dot = std::string_view::npos;
        } else if (c == '.' && i != tail_start) {
            dot = i;
        }
        ++i;
    }
    switch (letter) {
    case 'e':
    case 'E':
        result = dot == std::string_view::npos ? text.substr(text.size()) : text.substr(dot);
        return true;
    case 'h':
    case 'H':
        result = text.substr(0, tail_start);
        return true;
    case 'r':
    case 'R':
        result = dot == std::string_view::npos ? text : text.substr(0, dot);
        return true;
    case 't':
    case 'T':
        result = text.substr(tail_start);
        return true;
    default:
        return false;
    }
}

} // namespace vosku
