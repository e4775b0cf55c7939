// The colour table of ls and the LS_COLORS parser.
#include "builtins/ls_colors.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/state_registry.h"

namespace vosku {

namespace {

constexpr std::size_t value_room = 1024; // a value keeps at most 1023 bytes

struct ColorSlot {
    const char* code;
    const char* initial;
};

// In the order of LsColor.
constexpr ColorSlot color_slots[] = {
    {"lc", "\x1b["}, {"rc", "m"},       {"ec", "\x1b[0m"}, {"fi", "1"},
    {"di", "32;1"},  {"sy", "31;1"},    {"ro", "33;1"},    {"hi", "44;37;1"},
    {"ex", "35;1"},  {"cm", "44;37;1"}, {"ln", "41;37;1"}, {"sj", "42;37;1"},
};
static_assert(sizeof(color_slots) / sizeof(color_slots[0]) == color_count);

// The codes of GNU's format that name kinds of file ls does not tell apart (or, "rs" and "cl",
// sequences it does not write): read and skipped, so that a value written for GNU's ls works.
constexpr const char* gnu_only_codes[] = {"bd", "ca", "cd", "cl", "do", "mh", "mi", "no", "or",
                                          "ow", "pi", "rs", "sg", "so", "st", "su", "tw"};

// A "*SUFFIX=value" entry: names ending in SUFFIX take the value as their colour.
struct SuffixColor {
    std::string suffix;
    std::string value;
};

// The colours of the process: the defaults with what every LS_COLORS parsed so far changed, and
// the suffix entries of the last value parsed.
struct ColorTable {
    char texts[color_count][value_room];
    bool initialised = false;
    std::vector<SuffixColor> suffixes;
};
ColorTable table;

void forget_ls_colors() {
    table.initialised = false;
    table.suffixes.clear();
}

const StateRecord ls_colors_record("builtins/ls_colors", StateScope::program, forget_ls_colors);

void ensure_initialised() {
    if (table.initialised) return;
    reset_ls_colors();
}

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The slot of a code, -2 for a code of GNU's format that is skipped, -1 for neither.
int find_code(unsigned char first, unsigned char second) {
    char code[3] = {static_cast<char>(first | 0x20), static_cast<char>(second | 0x20), '\0'};
    for (int i = 0; i < color_count; ++i) {
        if (std::strcmp(color_slots[i].code, code) == 0) return i;
    }
    for (const char* gnu : gnu_only_codes)
        if (std::strcmp(gnu, code) == 0) return -2;
    return -1;
}

// Decodes the value at p up to the next ":", the end or a newline (or, with `stop_at_equals`, an
// "="), its escapes applied, at most value_room - 1 bytes kept. Leaves p at the byte that ended it.
std::string decode_value(const unsigned char*& p, bool stop_at_equals) {
    std::string decoded;
    auto put = [&](unsigned value) {
        if (decoded.size() < value_room - 1) decoded += static_cast<char>(value & 0xff);
    };
    while (*p != '\0' && *p != ':' && *p != '\n' && !(stop_at_equals && *p == '=')) {
        if (*p != '\\') {
            put(*p++);
            continue;
        }
        ++p;
        if (*p == 'e' || *p == 'E') {
            put(27);
            ++p;
        } else if (*p >= '0' && *p <= '7') {
            unsigned byte = 0;
            for (int digits = 0; digits < 3 && *p >= '0' && *p <= '7'; ++digits) {
                byte = byte * 8 + (*p++ - '0');
            }
            put(byte);
        } else if (*p == 'x') {
            ++p;
            unsigned byte = 0;
            for (int digits = 0; digits < 3 && hex_value(*p) >= 0; ++digits) {
                byte = byte * 16 + static_cast<unsigned>(hex_value(*p++));
            }
            put(byte);
        } else if (*p != '\0' && *p != '\n') {
            put(*p++); // the backslash is dropped, the character kept
        }
    }
    return decoded;
}

} // namespace

const char* ls_color(LsColor code) {
    ensure_initialised();
    return table.texts[code];
}

const char* ls_suffix_color(const char* name, std::size_t length) {
    // The last entry wins, as in GNU's ls; one that matches in letter case before any other.
    const char* folded = nullptr;
    for (auto entry = table.suffixes.rbegin(); entry != table.suffixes.rend(); ++entry) {
        const std::size_t n = entry->suffix.size();
        if (n > length) continue;
        const char* end = name + length - n;
        if (std::memcmp(end, entry->suffix.data(), n) == 0) return entry->value.c_str();
        if (folded == nullptr && equal_ascii_nocase(std::string_view(end, n), entry->suffix))
            folded = entry->value.c_str();
    }
    return folded;
}

void reset_ls_colors() {
    for (int i = 0; i < color_count; ++i) {
        std::strcpy(table.texts[i], color_slots[i].initial);
    }
    table.suffixes.clear();
    table.initialised = true;
}

void parse_ls_colors(const char* value, std::FILE* messages) {
    ensure_initialised();
    // The suffix entries are those of this value alone.
    table.suffixes.clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(value);
    for (;;) {
        if (p[0] == '*') {
            ++p;
            std::string suffix = decode_value(p, true);
            if (*p != '=') return;
            ++p;
            std::string text = decode_value(p, false);
            if (!suffix.empty()) table.suffixes.push_back({std::move(suffix), std::move(text)});
        } else {
            if (!is_ascii_letter(p[0]) || !is_ascii_letter(p[1]) || p[2] != '=') return;
            const int slot = find_code(p[0], p[1]);
            if (slot == -1) {
                std::fprintf(messages, "LS_COLORS: %c%c: Bad code name\n", p[0], p[1]);
                return;
            }
            p += 3;
            const std::string decoded = decode_value(p, false);
            if (slot >= 0) std::memcpy(table.texts[slot], decoded.c_str(), decoded.size() + 1);
        }
        if (*p != ':') return;
        ++p;
    }
}

} // namespace vosku
