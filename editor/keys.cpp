// Key input: the push-back stack, get_key (double-byte characters, optional ANSI cursor keys)
// and the key-name table.
//
// With the option esc_key_sequences on, get_key decodes after ESC: "#", "%", "(" or ")" and one
// more byte (character-set designations, ignored: code 0); "[" digits (";" sets the number to
// 500) and a final byte: A Up, B or e Down, C or a Right, D Left, F End, H or f Home (number
// below 2), 2~ Insert, 3~ Delete, anything else 0; any other byte after ESC gives 0.
#include "editor/keys.h"

#include "base/char_tables.h"
#include "base/options.h"
#include "base/text.h"
#include "platform/keyboard.h"
#include "platform/state_registry.h"

#include <algorithm>

namespace vosku {
namespace {

constexpr KeyName key_table[] = {
    {"ALT_0", 0x181},
    {"ALT_1", 0x178},
    {"ALT_2", 0x179},
    {"ALT_3", 0x17A},
    {"ALT_4", 0x17B},
    {"ALT_5", 0x17C},
    {"ALT_6", 0x17D},
    {"ALT_7", 0x17E},
    {"ALT_8", 0x17F},
    {"ALT_9", 0x180},
    {"ALT_A", 0x11E},
    {"ALT_B", 0x130},
    {"ALT_BACKSLASH", 0x12B},
    {"ALT_BACKSPACE", 0x10E},
    {"ALT_C", 0x12E},
    {"ALT_COMMA", 0x133},
    {"ALT_D", 0x120},
    {"ALT_DEL", 0x1A3},
    {"ALT_DOWN", 0x1A0},
    {"ALT_E", 0x112},
    {"ALT_END", 0x19F},
    {"ALT_EQUAL", 0x183},
    {"ALT_ESC", 0x101},
    {"ALT_F", 0x121},
    {"ALT_F1", 0x168},
    {"ALT_F10", 0x171},
    {"ALT_F11", 0x18B},
    {"ALT_F12", 0x18C},
    {"ALT_F2", 0x169},
    {"ALT_F3", 0x16A},
    {"ALT_F4", 0x16B},
    {"ALT_F5", 0x16C},
    {"ALT_F6", 0x16D},
    {"ALT_F7", 0x16E},
    {"ALT_F8", 0x16F},
    {"ALT_F9", 0x170},
    {"ALT_G", 0x122},
    {"ALT_H", 0x123},
    {"ALT_HOME", 0x197},
    {"ALT_I", 0x117},
    {"ALT_INS", 0x1A2},
    {"ALT_J", 0x124},
    {"ALT_K", 0x125},
    {"ALT_L", 0x126},
    {"ALT_LEFT", 0x19B},
    {"ALT_LEFT_BRACKET", 0x11A},
    {"ALT_LEFT_QUOTE", 0x129},
    {"ALT_M", 0x132},
    {"ALT_MINUS", 0x182},
    {"ALT_N", 0x131},
    {"ALT_O", 0x118},
    {"ALT_P", 0x119},
    {"ALT_PAD_ASTERISK", 0x137},
    {"ALT_PAD_ENTER", 0x1A6},
    {"ALT_PAD_MINUS", 0x14A},
    {"ALT_PAD_PLUS", 0x14E},
    {"ALT_PAD_SLASH", 0x1A4},
    {"ALT_PAGEDOWN", 0x1A1},
    {"ALT_PAGEUP", 0x199},
    {"ALT_PERIOD", 0x134},
    {"ALT_Q", 0x110},
    {"ALT_R", 0x113},
    {"ALT_RETURN", 0x11C},
    {"ALT_RIGHT", 0x19D},
    {"ALT_RIGHT_BRACKET", 0x11B},
    {"ALT_RIGHT_QUOTE", 0x128},
    {"ALT_S", 0x11F},
    {"ALT_SEMICOLON", 0x127},
    {"ALT_SLASH", 0x135},
    {"ALT_SPACE", 0x139},
    {"ALT_T", 0x114},
    {"ALT_TAB", 0x1A5},
    {"ALT_U", 0x116},
    {"ALT_UP", 0x198},
    {"ALT_V", 0x12F},
    {"ALT_W", 0x111},
    {"ALT_X", 0x12D},
    {"ALT_Y", 0x115},
    {"ALT_Z", 0x12C},
    {"BACKSPACE", 0x08},
    {"BACKTAB", 0x10F},
    {"CENTER", 0x14C},
    {"CTRL_A", 0x01},
    {"CTRL_AT", 0x103},
    {"CTRL_B", 0x02},
    {"CTRL_C", 0x03},
    {"CTRL_CENTER", 0x18F},
    {"CTRL_D", 0x04},
    {"CTRL_DEL", 0x193},
    {"CTRL_DOWN", 0x191},
    {"CTRL_E", 0x05},
    {"CTRL_END", 0x175},
    {"CTRL_F", 0x06},
    {"CTRL_F1", 0x15E},
    {"CTRL_F10", 0x167},
    {"CTRL_F11", 0x189},
    {"CTRL_F12", 0x18A},
    {"CTRL_F2", 0x15F},
    {"CTRL_F3", 0x160},
    {"CTRL_F4", 0x161},
    {"CTRL_F5", 0x162},
    {"CTRL_F6", 0x163},
    {"CTRL_F7", 0x164},
    {"CTRL_F8", 0x165},
    {"CTRL_F9", 0x166},
    {"CTRL_G", 0x07},
    {"CTRL_H", 0x08},
    {"CTRL_HOME", 0x177},
    {"CTRL_I", 0x09},
    {"CTRL_INS", 0x192},
    {"CTRL_J", 0x0A},
    {"CTRL_K", 0x0B},
    {"CTRL_L", 0x0C},
    {"CTRL_LEFT", 0x173},
    {"CTRL_M", 0x0D},
    {"CTRL_N", 0x0E},
    {"CTRL_O", 0x0F},
    {"CTRL_P", 0x10},
    {"CTRL_PAD_ASTERISK", 0x196},
    {"CTRL_PAD_MINUS", 0x18E},
    {"CTRL_PAD_PLUS", 0x190},
    {"CTRL_PAD_SLASH", 0x195},
    {"CTRL_PAGEDOWN", 0x176},
    {"CTRL_PAGEUP", 0x184},
    {"CTRL_PRTSC", 0x172},
    {"CTRL_Q", 0x11},
    {"CTRL_R", 0x12},
    {"CTRL_RIGHT", 0x174},
    {"CTRL_S", 0x13},
    {"CTRL_SPACE", 0x102},
    {"CTRL_T", 0x14},
    {"CTRL_TAB", 0x194},
    {"CTRL_U", 0x15},
    {"CTRL_UP", 0x18D},
    {"CTRL_V", 0x16},
    {"CTRL_W", 0x17},
    {"CTRL_X", 0x18},
    {"CTRL_Y", 0x19},
    {"CTRL_Z", 0x1A},
    {"DEL", 0x153},
    {"DOWN", 0x150},
    {"END", 0x14F},
    {"ENTER", 0x0D},
    {"ESCAPE", 0x1B},
    {"F1", 0x13B},
    {"F10", 0x144},
    {"F11", 0x185},
    {"F12", 0x186},
    {"F2", 0x13C},
    {"F3", 0x13D},
    {"F4", 0x13E},
    {"F5", 0x13F},
    {"F6", 0x140},
    {"F7", 0x141},
    {"F8", 0x142},
    {"F9", 0x143},
    {"HOME", 0x147},
    {"INS", 0x152},
    {"LEFT", 0x14B},
    {"PAGEDOWN", 0x151},
    {"PAGEUP", 0x149},
    {"RETURN", 0x0D},
    {"RIGHT", 0x14D},
    {"SHIFT_DEL", 0x105},
    {"SHIFT_F1", 0x154},
    {"SHIFT_F10", 0x15D},
    {"SHIFT_F11", 0x187},
    {"SHIFT_F12", 0x188},
    {"SHIFT_F2", 0x155},
    {"SHIFT_F3", 0x156},
    {"SHIFT_F4", 0x157},
    {"SHIFT_F5", 0x158},
    {"SHIFT_F6", 0x159},
    {"SHIFT_F7", 0x15A},
    {"SHIFT_F8", 0x15B},
    {"SHIFT_F9", 0x15C},
    {"SHIFT_INS", 0x104},
    {"SPACE", 0x20},
    {"TAB", 0x09},
    {"UP", 0x148},
};

static_assert(std::size(key_table) == 180, "the key-name table has 180 entries");

constexpr bool names_ascending() {
    for (std::size_t i = 1; i < std::size(key_table); ++i) {
        const char* a = key_table[i - 1].name;
        const char* b = key_table[i].name;
        while (*a && *a == *b)
            ++a, ++b;
        if (static_cast<unsigned char>(*a) >= static_cast<unsigned char>(*b)) return false;
    }
    return true;
}
static_assert(names_ascending(), "the key-name table is sorted by name");

constexpr int pending_capacity = 16;

// The keys pushed back onto the keyboard's input, the last one read first: the keyboard is the
// process's, shared by every editor.
struct PendingKeys {
    int keys[pending_capacity] = {};
    int count = 0;
};
PendingKeys pending;

void reset_pending_keys() {
    pending = PendingKeys();
}

const StateRecord pending_keys_record("editor/keys", StateScope::program, reset_pending_keys);

// One byte from the keyboard service; -1 at end of input.
int keyboard_byte() {
    return kbd_char_in();
}

int decode_ansi() {
    int c = keyboard_byte();
    if (c < 0) return c;
    if (c == '#' || c == '%' || c == '(' || c == ')') {
        return keyboard_byte() < 0 ? -1 : 0;
    }
    if (c != '[') return 0;
    int n = 0;
    int f;
    for (;;) {
        f = keyboard_byte();
        if (f < 0) return -1;
        if (f >= '0' && f <= '9') {
            if (n < 100000) n = n * 10 + (f - '0');
        } else if (f == ';') {
            n = 500;
        } else {
            break;
        }
    }
    if (n < 2) {
        switch (f) {
        case 'A':
            return KEY_UP;
        case 'B':
        case 'e':
            return KEY_DOWN;
        case 'C':
        case 'a':
            return KEY_RIGHT;
        case 'D':
            return KEY_LEFT;
        case 'F':
            return KEY_END;
        case 'H':
        case 'f':
            return KEY_HOME;
        }
    }
    if (f == '~') {
        if (n == 2) return KEY_INS;
        if (n == 3) return KEY_DEL;
    }
    return 0;
}

} // namespace

std::span<const KeyName> key_names() {
    return key_table;
}

int get_key() {
    if (pending.count > 0) return pending.keys[--pending.count];
    int b = keyboard_byte();
    if (b < 0) return -1;
    if (b == 0) {
        int s = keyboard_byte();
        if (s < 0) return -1;
        return KEY_EXTENDED | s;
    }
    if (b == KEY_ESCAPE) {
        if (!shell_options.esc_key_sequences) return KEY_ESCAPE;
        return decode_ansi();
    }
    if (is_lead_byte(static_cast<unsigned char>(b))) {
        int t = keyboard_byte();
        if (t < 0) return -1;
        return b * 256 + t;
    }
    return b;
}

bool unget_key(int code) {
    if (pending.count >= pending_capacity) return false;
    pending.keys[pending.count++] = code;
    return true;
}

const KeyName* key_by_name(const char* name) {
    auto it = std::lower_bound(
        std::begin(key_table), std::end(key_table), name,
        [](const KeyName& k, const char* n) { return compare_ascii_nocase(k.name, n) < 0; });
    if (it == std::end(key_table) || compare_ascii_nocase(it->name, name) != 0) return nullptr;
    return it;
}

const KeyName* key_by_code(int code) {
    for (const KeyName& k : key_table)
        if (k.code == code) return &k;
    return nullptr;
}

} // namespace vosku
