// The prepared code pages, the process code page and the double-byte lead-byte ranges.
#include "platform/codepage.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/list_items.h"
#include "platform/state_registry.h"

namespace vosku {
namespace {

constexpr int max_prepared = 8;

// The file's record.
struct CodePages {
    ULONG prepared[max_prepared] = {850, 437};
    int prepared_count = 2;
    ULONG process_page = 850;
    // The lead bytes of process_page: a cache made again wherever the page changes (850 has
    // none).
    bool lead_table[256] = {};
};
CodePages page_state;

void reset_code_pages() {
    page_state = CodePages();
}

std::string describe_code_pages() {
    std::string out = std::to_string(page_state.process_page) + " of";
    for (int i = 0; i < page_state.prepared_count; ++i)
        out += " " + std::to_string(page_state.prepared[i]);
    return out;
}

const StateRecord pages_record("platform/codepage", StateScope::platform, reset_code_pages,
                               describe_code_pages);

// Fills the lead table from the lead-byte ranges of the process code page.
void load_lead_table() {
    std::memset(page_state.lead_table, 0, sizeof page_state.lead_table);
    char ranges[16] = {};
    COUNTRYCODE country{0, 0};
    if (DosQueryDBCSEnv(sizeof ranges, &country, ranges) != NO_ERROR) return;
    for (int i = 0; i + 1 < 16 && (ranges[i] != 0 || ranges[i + 1] != 0); i += 2)
        for (int c = static_cast<unsigned char>(ranges[i]);
             c <= static_cast<unsigned char>(ranges[i + 1]); ++c)
            page_state.lead_table[c] = true;
}

bool is_prepared(ULONG page) {
    for (int i = 0; i < page_state.prepared_count; ++i)
        if (page_state.prepared[i] == page) return true;
    return false;
}

// Reads "932,850" into `pages`; entries that are not numbers from 1 to 65535 are skipped.
int parse_pages(const char* text, ULONG* pages) {
    int count = 0;
    ListItems entries(text, ',');
    for (std::string_view entry; count < max_prepared && entries.next_nonempty(entry);) {
        char* end = nullptr;
        long value = std::strtol(entry.data(), &end, 10);
        if (end == entry.data() + entry.size() && value > 0 && value <= 65535) {
            bool duplicate = false;
            for (int i = 0; i < count; ++i)
                duplicate = duplicate || pages[i] == ULONG(value);
            if (!duplicate) pages[count++] = static_cast<ULONG>(value);
        }
    }
    return count;
}

ULONG locale_page(const char* name) {
    if (std::strncmp(name, "ja", 2) == 0) return 932;
    if (std::strncmp(name, "ko", 2) == 0) return 949;
    if (std::strncmp(name, "zh_TW", 5) == 0 || std::strncmp(name, "zh_HK", 5) == 0) return 950;
    if (std::strncmp(name, "zh", 2) == 0) return 936;
    return 850;
}

} // namespace

// The shell never switches its own locale (every character test it makes is on ASCII bytes), so
// the name is read without loading the locale; the aliases of the C library's alias table keep
// the language their name starts with, which is all the code page depends on.
const char* ctype_locale_name() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "";
}

ULONG process_code_page() {
    return page_state.process_page;
}

namespace {

// The prepared pages a start reads from VOSKU_CODEPAGES, or from the locale; their count.
int pages_at_start(ULONG* pages) {
    int count = parse_pages(std::getenv("VOSKU_CODEPAGES"), pages);
    if (count == 0) {
        pages[0] = locale_page(ctype_locale_name());
        pages[1] = 437;
        count = 2;
    }
    return count;
}

} // namespace

bool code_pages_as_a_start_finds_them() {
    ULONG pages[max_prepared];
    const int count = pages_at_start(pages);
    return count == page_state.prepared_count &&
           std::memcmp(pages, page_state.prepared, sizeof(ULONG) * static_cast<std::size_t>(count)) ==
               0;
}

void codepage_init() {
    ULONG pages[max_prepared];
    const int count = pages_at_start(pages);
    std::memcpy(page_state.prepared, pages, sizeof(ULONG) * static_cast<std::size_t>(count));
    page_state.prepared_count = count;
    page_state.process_page = page_state.prepared[0];
    const char* inherited = std::getenv("VOSKU_CODEPAGE");
    if (inherited != nullptr) {
        char* end = nullptr;
        long value = std::strtol(inherited, &end, 10);
        if (end != inherited && *end == '\0' && value > 0 && is_prepared(ULONG(value)))
            page_state.process_page = static_cast<ULONG>(value);
    }
    load_lead_table();
}

bool is_process_lead_byte(unsigned char c) {
    return page_state.lead_table[c];
}

APIRET DosQueryCp(ULONG cb, ULONG* code_pages, ULONG* written) {
    ULONG room = cb / sizeof(ULONG);
    if (code_pages == nullptr || room == 0) {
        if (written != nullptr) *written = 0;
        return ERROR_BUFFER_OVERFLOW;
    }
    ULONG n = 0;
    code_pages[n++] = page_state.process_page;
    for (int i = 0; i < page_state.prepared_count && n < room; ++i)
        code_pages[n++] = page_state.prepared[i];
    if (written != nullptr) *written = n * sizeof(ULONG);
    return NO_ERROR;
}

APIRET DosSetProcessCp(ULONG code_page) {
    if (!is_prepared(code_page)) return ERROR_INVALID_CODE_PAGE;
    if (page_state.process_page != code_page) {
        page_state.process_page = code_page;
        load_lead_table();
    }
    return NO_ERROR;
}

APIRET DosQueryDBCSEnv(ULONG cb, const COUNTRYCODE* country, char* buffer) {
    ULONG page =
        country != nullptr && country->codepage != 0 ? country->codepage : page_state.process_page;
    static const unsigned char japanese[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
    static const unsigned char wide[] = {0x81, 0xFE, 0, 0};
    static const unsigned char none[] = {0, 0};
    const unsigned char* ranges = none;
    ULONG length = sizeof none;
    switch (page) {
    case 932:
    case 942:
    case 943:
        ranges = japanese;
        length = sizeof japanese;
        break;
    case 936:
    case 949:
    case 950:
    case 1381:
    case 1386:
        ranges = wide;
        length = sizeof wide;
        break;
    default:
        break;
    }
    if (buffer == nullptr || cb < length) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(buffer, ranges, length);
    return NO_ERROR;
}

} // namespace vosku
