// The DBCS lead-byte table and the ASCII case maps, built from the code page's lead-byte ranges.
#include "base/char_tables.h"

#include <cstring>

#include "platform/codepage.h"

namespace vosku {

CharTable dbcs_lead_table{};
CharTable upper_map{};
CharTable lower_map{};

namespace {

// Entries for 128..255 copied onto those for -128..-1.
void mirror_high_half(CharTable& table) {
    std::memcpy(table.entries, table.entries + 256, 128);
}

} // namespace

APIRET build_char_tables() {
    for (int v = -128; v <= 255; ++v) {
        int u = v & 0xFF;
        upper_map.entries[v + 128] = static_cast<unsigned char>(u >= 'a' && u <= 'z' ? u - 32 : u);
        lower_map.entries[v + 128] = static_cast<unsigned char>(u >= 'A' && u <= 'Z' ? u + 32 : u);
    }
    std::memset(dbcs_lead_table.entries, 0, sizeof dbcs_lead_table.entries);

    // Up to six (first, last) pairs, ended by the pair (0, 0).
    unsigned char ranges[12] = {};
    COUNTRYCODE country{0, 0};
    APIRET result = DosQueryDBCSEnv(sizeof ranges, &country, reinterpret_cast<char*>(ranges));
    if (result == 0) {
        for (int pair = 0; pair < 6; ++pair) {
            unsigned first = ranges[2 * pair], last = ranges[2 * pair + 1];
            if (first == 0 && last == 0) break;
            for (unsigned b = first; b <= last && b <= 255; ++b)
                dbcs_lead_table.entries[b + 128] = 1;
        }
    }
    mirror_high_half(dbcs_lead_table);
    return result;
}

} // namespace vosku
