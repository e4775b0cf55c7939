// The DBCS lead-byte table, built from the code page's lead-byte ranges.
#include "base/char_tables.h"

#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "platform/state_registry.h"

namespace vosku {

CharTable dbcs_lead_table{};

namespace {

void reset_char_tables() {
    dbcs_lead_table = CharTable{};
}

// The lead bytes, "L" or "." for each byte value.
std::string describe_char_tables() {
    std::string out;
    for (int c = 0; c < 256; ++c)
        out += is_lead_byte(c) ? 'L' : '.';
    return out;
}

const StateRecord char_tables_record("base/char_tables", StateScope::program, reset_char_tables,
                                     describe_char_tables);

// Entries for 128..255 copied onto those for -128..-1.
void mirror_high_half(CharTable& table) {
    std::memcpy(table.entries, table.entries + 256, 128);
}

} // namespace

APIRET build_char_tables() {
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
