// The colour table of ls and the LS_COLORS parser.
#include "builtins/ls_colors.h"

#include <cstring>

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

// The colours of the process: the defaults with what every LS_COLORS parsed so far changed.
struct LsColors {
    char texts[color_count][value_room];
    bool initialised = false;
};
LsColors colors;

void forget_ls_colors() {
    colors.initialised = false;
}

const StateRecord ls_colors_record("builtins/ls_colors", StateScope::program, forget_ls_colors);

void ensure_initialised() {
    if (colors.initialised) return;
    reset_ls_colors();
}

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int find_code(unsigned char first, unsigned char second) {
    char code[3] = {static_cast<char>(first | 0x20), static_cast<char>(second | 0x20), '\0'};
    for (int i = 0; i < color_count; ++i) {
        if (std::strcmp(color_slots[i].code, code) == 0) return i;
    }
    return -1;
}

} // namespace

const char* ls_color(LsColor code) {
    ensure_initialised();
    return colors.texts[code];
}

void reset_ls_colors() {
    for (int i = 0; i < color_count; ++i) {
        std::strcpy(colors.texts[i], color_slots[i].initial);
    }
    colors.initialised = true;
}

void parse_ls_colors(const char* value, std::FILE* messages) {
    ensure_initialised();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(value);
    for (;;) {
        if (!is_ascii_letter(p[0]) || !is_ascii_letter(p[1]) || p[2] != '=') return;
        int slot = find_code(p[0], p[1]);
        if (slot < 0) {
            std::fprintf(messages, "LS_COLORS: %c%c: Bad code name\n", p[0], p[1]);
            return;
        }
        p += 3;
        char decoded[value_room];
        std::size_t length = 0;
        auto put = [&](unsigned value) {
            if (length < value_room - 1) decoded[length++] = static_cast<char>(value & 0xff);
        };
        while (*p != '\0' && *p != ':' && *p != '\n') {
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
        decoded[length] = '\0';
        std::memcpy(colors.texts[slot], decoded, length + 1);
        if (*p != ':') return;
        ++p;
    }
}

} // namespace vosku
