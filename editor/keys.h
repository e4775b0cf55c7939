// Key codes, the key reader with its push-back stack, and the table of key names.
#pragma once

#include <span>

namespace vosku {

// Key codes: 0x00-0xFF a keyboard byte (0: no key, an ignored escape sequence), 0x100-0x1FF an
// extended key (0x100 + scan code), 0x200 and above a double-byte character (lead * 256 + trail).
// -1 is no key at all: the keyboard reached end of input.
constexpr int KEY_CTRL_A = 0x01;
constexpr int KEY_CTRL_C = 0x03;
constexpr int KEY_CTRL_D = 0x04;
constexpr int KEY_CTRL_G = 0x07;
constexpr int KEY_BACKSPACE = 0x08;
constexpr int KEY_TAB = 0x09;
constexpr int KEY_CTRL_J = 0x0A;
constexpr int KEY_ENTER = 0x0D;
constexpr int KEY_ESCAPE = 0x1B;
constexpr int KEY_SPACE = 0x20;
constexpr int KEY_EXTENDED = 0x100;
constexpr int KEY_CTRL_SPACE = 0x102;
constexpr int KEY_ALT_BACKSPACE = 0x10E;
constexpr int KEY_ALT_RETURN = 0x11C;
constexpr int KEY_HOME = 0x147;
constexpr int KEY_UP = 0x148;
constexpr int KEY_LEFT = 0x14B;
constexpr int KEY_RIGHT = 0x14D;
constexpr int KEY_END = 0x14F;
constexpr int KEY_DOWN = 0x150;
constexpr int KEY_INS = 0x152;
constexpr int KEY_DEL = 0x153;
constexpr int KEY_CTRL_TAB = 0x194;
constexpr int KEY_DOUBLE_BYTE = 0x200; // first code of a double-byte character
constexpr int KEY_BINDABLE = 0x200;    // codes below this have a slot in the binding table

// One entry of the key-name table.
struct KeyName {
    const char* name; // upper case, as listed and as bindkey spells it
    int code;
};

// The 180 key names in ascending order of name.
std::span<const KeyName> key_names();

// The next key: the top of the push-back stack, else one read from the keyboard (decoding a
// double-byte character, and ANSI cursor sequences when the option esc_key_sequences is on).
int get_key();

// Pushes a key code back; the next get_key returns it. Returns false when the 16-key stack is
// full (the key is then dropped).
[[nodiscard]] bool unget_key(int code);

// Binary search of the key-name table, ignoring ASCII letter case; nullptr when not found.
const KeyName* key_by_name(const char* name);

// The first entry of the table with this code (0x08 gives BACKSPACE); nullptr when none.
const KeyName* key_by_code(int code);

} // namespace vosku
