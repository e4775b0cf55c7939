// Code pages: the prepared pages, the process code page and the double-byte lead-byte ranges.
#pragma once

#include "platform/os2_types.h"

namespace vosku {

// Reads the prepared pages from VOSKU_CODEPAGES ("932,850") or, when it is unset or holds no
// valid page, derives them from the locale: 932,437 for Japanese, 949,437 Korean, 950,437
// Traditional Chinese, 936,437 Simplified Chinese, else 850,437. VOSKU_CODEPAGE (set by a parent
// shell) selects the starting page when it is prepared; otherwise the first prepared page.
// Called by platform_init().
void codepage_init();

// True when the prepared pages are those codepage_init() reads now, as a program started from
// here reads them (its process page is this one: VOSKU_CODEPAGE passes it on).
bool code_pages_as_a_start_finds_them();

// Fills `code_pages` (room for cb bytes, that is cb / sizeof(ULONG) entries) with the process
// code page followed by the prepared pages, and stores the number of bytes written in *written.
// ERROR_BUFFER_OVERFLOW when cb holds not even one entry (the list is cut to what fits otherwise).
APIRET DosQueryCp(ULONG cb, ULONG* code_pages, ULONG* written);

// Makes `code_page` the process code page. Only a prepared page is accepted; any other gives
// ERROR_INVALID_CODE_PAGE and changes nothing.
APIRET DosSetProcessCp(ULONG code_page);

// The process code page (what DosQueryCp answers first).
ULONG process_code_page();

// The locale name the C library would take for LC_CTYPE: the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty, else "".
const char* ctype_locale_name();

// True when `c` leads a double-byte character in the process code page (its ranges as
// DosQueryDBCSEnv gives them). Paths and arguments in OS/2 form step over such characters as
// units, so a second byte with the value of "\\" is no separator.
bool is_process_lead_byte(unsigned char c);

struct COUNTRYCODE {
    ULONG country;  // 0: the process's country
    ULONG codepage; // 0: the process code page
};

// Writes the lead-byte ranges of the page (pairs first, last) ended by the pair 0, 0 into
// buffer (cb bytes): 932, 942, 943: 0x81-0x9F and 0xE0-0xFC; 936, 949, 950, 1381, 1386:
// 0x81-0xFE; any other page: only the ending pair. A null `country` or code page 0 means the
// process code page. ERROR_BUFFER_OVERFLOW when cb cannot hold the ranges and the ending pair.
APIRET DosQueryDBCSEnv(ULONG cb, const COUNTRYCODE* country, char* buffer);

} // namespace vosku
