// The comparisons of base/text.h that are not written in the header.
#include "base/text.h"

#include <cstring>

#include "base/char_tables.h"

namespace vosku {

int compare_ascii_nocase(const char* a, const char* b) noexcept {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        const unsigned char cx = ascii_lower(*x), cy = ascii_lower(*y);
        if (cx != cy) return cx < cy ? -1 : 1;
        if (cx == 0) return 0;
    }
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
