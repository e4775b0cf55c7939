// Character tables: DBCS lead bytes of the current code page and the ASCII case maps, indexable
// with any byte taken as signed or unsigned (-128..255); stepping over double-byte characters.
// The comparisons that ignore letter case are in base/text.h.
#pragma once

#include "platform/os2_types.h"

namespace vosku {

// 384 entries; the entry of a negative index equals the entry of that index + 256.
struct CharTable {
    unsigned char entries[384];
    unsigned char operator[](int byte) const noexcept { return entries[byte + 128]; }
};

// The ASCII case map to upper (`upper`) or lower case; every other byte maps to itself.
constexpr CharTable ascii_case_map(bool upper) {
    CharTable table{};
    for (int v = -128; v <= 255; ++v) {
        const int u = v & 0xFF;
        const bool changes = upper ? u >= 'a' && u <= 'z' : u >= 'A' && u <= 'Z';
        table.entries[v + 128] =
            static_cast<unsigned char>(changes ? (upper ? u - 32 : u + 32) : u);
    }
    return table;
}

// 1 for a lead byte of the current code page, else 0: the table of the process (it follows the
// process code page), none until build_char_tables.
extern CharTable dbcs_lead_table;
inline constexpr CharTable upper_map = ascii_case_map(true);  // 'a'..'z' to 'A'..'Z'
inline constexpr CharTable lower_map = ascii_case_map(false); // 'A'..'Z' to 'a'..'z'

// Fills the lead-byte table from DosQueryDBCSEnv for the process code page; returns its result
// (0 on success; on failure no byte is a lead byte).
APIRET build_char_tables();

inline bool is_lead_byte(int byte) noexcept {
    return dbcs_lead_table[byte] != 0;
}

// The character after the one at p: p + 2 for a lead byte not followed by the terminator,
// else p + 1 (so a lone lead byte before the end counts as one byte).
inline const char* next_char(const char* p) noexcept {
    return is_lead_byte(*p) && p[1] != '\0' ? p + 2 : p + 1;
}
inline char* next_char(char* p) noexcept {
    return is_lead_byte(*p) && p[1] != '\0' ? p + 2 : p + 1;
}

} // namespace vosku
