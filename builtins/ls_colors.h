// The colour table of ls (twelve two-letter codes) and the parsing of LS_COLORS into it.
#pragma once

#include <cstddef>
#include <cstdio>

namespace vosku {

// Indexes into the colour table, in the order of ls_color_codes.
enum LsColor : int {
    color_lc, // written before a colour code
    color_rc, // written after a colour code
    color_ec, // resets the colour
    color_fi, // ordinary file
    color_di, // directory
    color_sy, // system file or volume label
    color_ro, // read-only file
    color_hi, // hidden file
    color_ex, // program (EXE, COM, CMD, BAT)
    color_cm, // accepted, unused
    color_ln, // accepted, unused
    color_sj, // accepted, unused
    color_count
};

// The current text of one code (defaults until LS_COLORS changes them; kept for the whole run).
const char* ls_color(LsColor code);

// Parses an LS_COLORS value: "xx=value" items separated by ":", with \e, \E, octal "\nnn",
// hexadecimal "\xhhh" and "\c" (c kept) escapes in the value. The codes of GNU's format are read
// too: those that mean what a code of the table means set it (lc rc ec fi di ex ln), the others
// (no pi so bd cd or mi su sg tw ow st ca mh rs do cl) are skipped, and "*SUFFIX=value" entries
// give names ending in SUFFIX their colour. A code neither format knows writes
// "LS_COLORS: xx: Bad code name\n" to `messages` and ends parsing; anything malformed ends it
// silently. Codes not named keep their text; the suffix entries are those of this value.
void parse_ls_colors(const char* value, std::FILE* messages);

// The colour of the suffix entry that `name` (length bytes) ends with, or null: the last entry
// of the value that matches, one matching in letter case before one matching without.
const char* ls_suffix_color(const char* name, std::size_t length);

// Restores the defaults (for tests).
void reset_ls_colors();

} // namespace vosku
