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

int compare_nocase(const char* a, const char* b, int n) noexcept {
    for (int i = 0; i < n;) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (is_lead_byte(x) && a[i + 1] != '\0') {
            // A double-byte character compares exactly, both bytes.
            if (x != y) return x - y;
            if (i + 1 >= n) return 0;
            unsigned char xt = static_cast<unsigned char>(a[i + 1]);
            unsigned char yt = static_cast<unsigned char>(b[i + 1]);
            if (xt != yt) return xt - yt;
            i += 2;
            continue;
        }
        int fx = lower_map[x], fy = lower_map[y];
        if (fx != fy) return fx - fy;
        if (x == '\0') return 0;
        ++i;
    }
    return 0;
}

int compare_nocase(const char* a, const char* b) noexcept {
    return compare_nocase(a, b, 0x7FFFFFFF);
}

bool has_extension(const char* name, const char* const* extensions) noexcept {
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return false;
    for (; *extensions != nullptr; ++extensions)
        if (compare_nocase(dot + 1, *extensions) == 0) return true;
    return false;
}

} // namespace vosku
