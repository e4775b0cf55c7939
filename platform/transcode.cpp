// The conversion point between the host encoding and the process code page, with the C library's
// iconv. Descriptors are opened per code page on the first text that needs them and kept; the
// state lives in plain arrays that outlast every destructor, since the converting standard
// streams still write while the process ends.
#include "platform/transcode.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include "platform/codepage.h"
#include "platform/state_registry.h"

namespace vosku {
namespace {

// ---- Character sets of the code pages ----

struct PageCharset {
    ULONG page;
    const char* iconv_name; // the name iconv_open knows
    const char* same;       // host character sets (normalised names, blank-separated) that are
                            // this page already
};

// Pages that are not listed are "IBM<n>", the same as host sets "IBM<n>", "CP<n>" and "<n>".
constexpr PageCharset page_charsets[] = {
    {932, "CP932", "CP932 SJIS SHIFTJIS WINDOWS31J MSKANJI IBM943 IBM932 IBM942"},
    {942, "CP932", "CP932 SJIS SHIFTJIS WINDOWS31J MSKANJI IBM943 IBM932 IBM942"},
    {943, "CP932", "CP932 SJIS SHIFTJIS WINDOWS31J MSKANJI IBM943 IBM932 IBM942"},
    {936, "GBK", "GBK CP936 WINDOWS936 IBM1386"},
    {949, "CP949", "CP949 UHC IBM949"},
    {950, "BIG5", "BIG5 BIGFIVE CP950 IBM950"},
    {1381, "GBK", "IBM1381"},
    {1386, "GBK", "GBK CP936 WINDOWS936 IBM1386"},
};

const PageCharset* listed_page(ULONG page) {
    for (const PageCharset& row : page_charsets)
        if (row.page == page) return &row;
    return nullptr;
}

// A character set name upper-cased with everything but letters and digits dropped
// ("Shift_JIS" is "SHIFTJIS", "utf8" and "UTF-8" are "UTF8").
void normalise(const char* name, char* out, std::size_t size) {
    std::size_t n = 0;
    for (; *name != '\0' && n + 1 < size; ++name) {
        char c = *name;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out[n++] = c;
    }
    out[n] = '\0';
}

bool in_blank_list(const char* list, const char* word) {
    std::size_t length = std::strlen(word);
    for (const char* p = list; *p != '\0';) {
        const char* end = std::strchr(p, ' ');
        std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (n == length && std::memcmp(p, word, n) == 0) return true;
        p += n;
        while (*p == ' ')
            ++p;
    }
    return false;
}

// ---- The host encoding ----

struct HostEncoding {
    bool read = false;
    bool off = true;
    bool utf8 = false;
    char charset[48] = {};    // as given to iconv_open
    char normalised[48] = {}; // for comparing with the pages' names
};

const iconv_t no_descriptor = reinterpret_cast<iconv_t>(-1);

struct Converter {
    ULONG page = 0;
    iconv_t to_host = no_descriptor;
    iconv_t from_host = no_descriptor;
};
constexpr int converter_slots = 4;

// The file's record; plain data that no destructor touches, since the converting standard
// streams still write while the process ends.
struct Transcoding {
    HostEncoding host; // read from the environment at the first use
    // Whether the page answered last is converted: a cache of host_is_page for the process code
    // page, which transcoding_active compares the page with at every call.
    ULONG answered_page = 0;
    bool answered_active = false;
    Converter converters[converter_slots]; // the descriptors of the pages used lately
    int next_slot = 0;
};
Transcoding transcoding;

// The character set of a locale name: the part after "." up to "@"; for a name without one the
// locale's own (asked without switching the process's locale); "" for C, POSIX and unknown
// locales.
void locale_charset(const char* name, char* out, std::size_t size) {
    out[0] = '\0';
    if (*name == '\0' || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return;
    if (const char* dot = std::strchr(name, '.')) {
        const char* end = std::strchr(dot, '@');
        std::size_t n = end ? static_cast<std::size_t>(end - dot - 1) : std::strlen(dot + 1);
        if (n >= size) n = size - 1;
        std::memcpy(out, dot + 1, n);
        out[n] = '\0';
        return;
    }
    locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return;
    const char* set = ::nl_langinfo_l(CODESET, locale);
    if (set != nullptr) {
        std::strncpy(out, set, size - 1);
        out[size - 1] = '\0';
    }
    ::freelocale(locale);
}

// The host encoding as the environment names it now.
void read_host_into(HostEncoding& host) {
    host = HostEncoding();
    host.read = true;
    const char* forced = std::getenv("VOSKU_TRANSCODE");
    bool force_on = forced != nullptr && std::strcmp(forced, "1") == 0;
    if (forced != nullptr && std::strcmp(forced, "0") == 0) return;
    locale_charset(ctype_locale_name(), host.charset, sizeof host.charset);
    normalise(host.charset, host.normalised, sizeof host.normalised);
    bool plain = host.normalised[0] == '\0' || std::strcmp(host.normalised, "ANSIX341968") == 0 ||
                 std::strcmp(host.normalised, "ASCII") == 0 ||
                 std::strcmp(host.normalised, "USASCII") == 0;
    if (plain) {
        if (!force_on) return;
        std::strcpy(host.charset, "UTF-8");
        std::strcpy(host.normalised, "UTF8");
    }
    host.off = false;
    host.utf8 = std::strcmp(host.normalised, "UTF8") == 0;
}

void read_host() {
    read_host_into(transcoding.host);
}

const HostEncoding& host_encoding() {
    if (!transcoding.host.read) read_host();
    return transcoding.host;
}

// True when the host encoding is the page itself.
bool host_is_page(ULONG page) {
    if (const PageCharset* row = listed_page(page))
        return in_blank_list(row->same, transcoding.host.normalised);
    char names[3][16];
    std::snprintf(names[0], sizeof names[0], "IBM%lu", static_cast<unsigned long>(page));
    std::snprintf(names[1], sizeof names[1], "CP%lu", static_cast<unsigned long>(page));
    std::snprintf(names[2], sizeof names[2], "%lu", static_cast<unsigned long>(page));
    for (const char* name : names)
        if (std::strcmp(name, transcoding.host.normalised) == 0) return true;
    return false;
}

// ---- Descriptors ----

void close_converter(Converter& c) {
    if (c.to_host != no_descriptor) ::iconv_close(c.to_host);
    if (c.from_host != no_descriptor) ::iconv_close(c.from_host);
    c = Converter();
}

// The descriptors of the process code page, opened when first needed; null when the text is not
// converted now. A page that iconv does not know keeps no descriptors: its bytes pass unchanged.
const Converter* converter() {
    if (!transcoding_active()) return nullptr;
    ULONG page = process_code_page();
    for (const Converter& c : transcoding.converters)
        if (c.page == page) return c.to_host != no_descriptor ? &c : nullptr;
    Converter& slot = transcoding.converters[transcoding.next_slot];
    transcoding.next_slot = (transcoding.next_slot + 1) % converter_slots;
    close_converter(slot);
    slot.page = page;
    char generic[16];
    const char* name = generic;
    if (const PageCharset* row = listed_page(page))
        name = row->iconv_name;
    else
        std::snprintf(generic, sizeof generic, "IBM%lu", static_cast<unsigned long>(page));
    slot.to_host = ::iconv_open(transcoding.host.charset, name);
    slot.from_host = ::iconv_open(name, transcoding.host.charset);
    if (slot.to_host == no_descriptor || slot.from_host == no_descriptor) {
        close_converter(slot);
        slot.page = page;
        return nullptr;
    }
    return &slot;
}

// ---- Characters ----

bool high(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

// Bytes of the code-page character at text[i] (a lead byte at the very end counts as one).
std::size_t page_char_length(const char* text, std::size_t i, std::size_t length) {
    return is_process_lead_byte(static_cast<unsigned char>(text[i])) && i + 1 < length ? 2 : 1;
}

// Length of the UTF-8 sequence its first byte announces; 0 for a byte that begins none.
std::size_t utf8_length(unsigned char b) {
    if (b < 0x80) return 1;
    if (b < 0xC2) return 0;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    if (b < 0xF5) return 4;
    return 0;
}

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Converts with iconv as far as it goes, appending to `out`; returns the bytes used. *error is 0
// when every byte was used, else EILSEQ (not a character, or one the other side cannot hold) or
// EINVAL (an incomplete character at the end).
std::size_t iconv_run(iconv_t cd, const char* text, std::size_t length, std::string& out,
                      int* error) {
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[256];
    std::size_t used = 0;
    *error = 0;
    for (;;) {
        char* in = const_cast<char*>(text + used);
        std::size_t in_left = length - used;
        char* o = buffer;
        std::size_t o_left = sizeof buffer;
        std::size_t r = ::iconv(cd, &in, &in_left, &o, &o_left);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        used = length - in_left;
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno != E2BIG) {
            *error = errno;
            break;
        }
    }
    // A stateful character set ends in its initial state.
    char* o = buffer;
    std::size_t o_left = sizeof buffer;
    ::iconv(cd, nullptr, nullptr, &o, &o_left);
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    return used;
}

// One piece converted whole; false, with `out` as it was, when iconv refused any of it.
bool convert_piece(iconv_t cd, const char* text, std::size_t length, std::string& out) {
    std::size_t before = out.size();
    int error = 0;
    iconv_run(cd, text, length, out, &error);
    if (error == 0) return true;
    out.resize(before);
    return false;
}

// The code point of the UTF-8 character at the start of `text`, or 0 when it is not one whole
// character.
std::uint32_t single_code_point(const std::string& text, std::size_t from) {
    std::size_t n = text.size() - from;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + from);
    if (n == 0 || utf8_length(p[0]) != n) return 0;
    if (n == 1) return p[0];
    std::uint32_t c = p[0] & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i)
        c = (c << 6) | (p[i] & 0x3F);
    return c;
}

// Characters a terminal shows in two columns (East Asian wide and full-width), the ranges that
// the double-byte code pages reach.
bool wide(std::uint32_t c) {
    static const std::uint32_t ranges[][2] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x2FFFD},
        {0x30000, 0x3FFFD},
    };
    for (const auto& range : ranges)
        if (c >= range[0] && c <= range[1]) return true;
    return false;
}

// Code page to host, from text[i] up to the next ASCII character. Returns where it stopped.
std::size_t page_run_to_host(iconv_t cd, const char* text, std::size_t i, std::size_t length,
                             std::string& out, bool pad_narrow, bool* lossy) {
    std::size_t start = i;
    while (i < length && high(text[i]))
        i += page_char_length(text, i, length);
    if (!pad_narrow && convert_piece(cd, text + start, i - start, out)) return i;
    // Character by character: to find what cannot be converted, or to pad.
    for (std::size_t k = start; k < i;) {
        std::size_t n = page_char_length(text, k, length);
        std::size_t before = out.size();
        if (!convert_piece(cd, text + k, n, out)) {
            out += '?';
            *lossy = true;
        }
        if (pad_narrow && n == 2 && !wide(single_code_point(out, before))) out += ' ';
        k += n;
    }
    return i;
}

std::size_t to_host_chunk(const char* text, std::size_t length, std::string& out, bool at_end,
                          bool pad_narrow, bool* lossy) {
    const Converter* c = converter();
    if (c == nullptr) {
        out.append(text, length);
        return length;
    }
    pad_narrow = pad_narrow && transcoding.host.utf8;
    // A lead byte whose trail byte is still to come waits for it.
    std::size_t limit = length;
    if (!at_end && length > 0 &&
        is_process_lead_byte(static_cast<unsigned char>(text[length - 1]))) {
        std::size_t k = 0;
        while (k + 1 < length)
            k += page_char_length(text, k, length);
        if (k == length - 1) limit = k;
    }
    std::size_t i = 0;
    while (i < limit) {
        std::size_t ascii = i;
        while (ascii < limit && !high(text[ascii]))
            ++ascii;
        out.append(text + i, ascii - i);
        i = ascii;
        if (i < limit) i = page_run_to_host(c->to_host, text, i, limit, out, pad_narrow, lossy);
    }
    return limit;
}

// One host character (UTF-8) into the code page; "?" when the page cannot hold it, also when it
// would become an ASCII byte (a yen sign is no backslash here).
void utf8_char_from_host(iconv_t cd, const char* text, std::size_t n, std::string& out,
                         bool* lossy) {
    std::size_t before = out.size();
    if (!convert_piece(cd, text, n, out) || (out.size() == before + 1 && !high(out[before])) ||
        out.size() == before) {
        out.resize(before);
        out += '?';
        *lossy = true;
    }
}

// A byte that may follow a lead byte in the double-byte pages.
bool trail_byte(unsigned char b) {
    return b >= 0x40 && b != 0x7F && b != 0xFF;
}

// `names`: the text is a file name. A name of another encoding that is no UTF-8 (a Shift-JIS
// name unpacked from an archive) keeps each of its bytes that make a double-byte character of
// the code page as that character, so that its second byte (a "\\" or "|") is never a character
// of its own; the name is found again through its round trip (host_round_trip).
std::size_t from_host_chunk(const char* text, std::size_t length, std::string& out, bool at_end,
                            bool* lossy, bool names = false) {
    const Converter* c = converter();
    if (c == nullptr) {
        out.append(text, length);
        return length;
    }
    std::size_t i = 0;
    while (i < length) {
        std::size_t ascii = i;
        while (ascii < length && !high(text[ascii]))
            ++ascii;
        out.append(text + i, ascii - i);
        i = ascii;
        if (i == length) break;
        if (!transcoding.host.utf8) {
            // Another host set: as far as iconv goes, a byte it refuses as one "?".
            int error = 0;
            i += iconv_run(c->from_host, text + i, length - i, out, &error);
            if (error == EINVAL && !at_end) return i; // comes next time
            if (error != 0) {
                out += '?';
                *lossy = true;
                i = error == EINVAL ? length : i + 1;
            }
            continue;
        }
        std::size_t n = utf8_length(static_cast<unsigned char>(text[i]));
        std::size_t valid = 1;
        while (n > 1 && valid < n && i + valid < length && continuation(text[i + valid]))
            ++valid;
        if (n > 1 && valid < n && i + valid == length && !at_end) return i; // comes next time
        if (n <= 1 || valid < n) {
            if (names && i + 1 < length &&
                is_process_lead_byte(static_cast<unsigned char>(text[i])) &&
                trail_byte(static_cast<unsigned char>(text[i + 1]))) {
                out.append(text + i, 2);
                i += 2;
                continue;
            }
            out += '?';
            *lossy = true;
            i += valid;
            continue;
        }
        utf8_char_from_host(c->from_host, text + i, n, out, lossy);
        i += n;
    }
    return length;
}

} // namespace

bool transcoding_active() {
    if (host_encoding().off) return false;
    ULONG page = process_code_page();
    if (page != transcoding.answered_page) {
        transcoding.answered_page = page;
        transcoding.answered_active = !host_is_page(page);
    }
    return transcoding.answered_active;
}

bool transcoding_possible() {
    return !host_encoding().off;
}

void transcoding_reset() {
    for (Converter& c : transcoding.converters)
        close_converter(c);
    transcoding = Transcoding();
}

namespace {
const StateRecord transcoding_record("platform/transcode", StateScope::platform, transcoding_reset,
                                     [] {
                                         return std::string(transcoding_active() ? "on" : "off");
                                     });
} // namespace

bool host_encoding_as_a_start_finds_it() {
    HostEncoding fresh;
    read_host_into(fresh);
    const HostEncoding& now = host_encoding();
    return fresh.off == now.off && fresh.utf8 == now.utf8 &&
           std::strcmp(fresh.charset, now.charset) == 0 &&
           std::strcmp(fresh.normalised, now.normalised) == 0;
}

bool is_ascii(const char* text, std::size_t length) {
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        if ((word & 0x8080808080808080ull) != 0) return false;
    }
    for (; i < length; ++i)
        if (high(text[i])) return false;
    return true;
}

std::string_view text_to_host(std::string_view text, std::string& storage) {
    if (is_ascii(text.data(), text.size()) || converter() == nullptr) return text;
    storage.clear();
    bool lossy = false;
    to_host_chunk(text.data(), text.size(), storage, true, false, &lossy);
    return storage;
}

std::string_view text_from_host(std::string_view text, std::string& storage, bool* exact) {
    if (exact != nullptr) *exact = true;
    if (is_ascii(text.data(), text.size()) || converter() == nullptr) return text;
    storage.clear();
    bool lossy = false;
    from_host_chunk(text.data(), text.size(), storage, true, &lossy);
    if (exact != nullptr) *exact = !lossy;
    return storage;
}

std::string_view name_from_host(std::string_view name, std::string& storage) {
    if (is_ascii(name.data(), name.size()) || converter() == nullptr) return name;
    storage.clear();
    bool lossy = false;
    from_host_chunk(name.data(), name.size(), storage, true, &lossy, true);
    return storage;
}

std::string_view host_round_trip(std::string_view name, std::string& storage) {
    if (is_ascii(name.data(), name.size()) || converter() == nullptr) return name;
    std::string page;
    bool lossy = false;
    from_host_chunk(name.data(), name.size(), page, true, &lossy, true);
    storage.clear();
    to_host_chunk(page.data(), page.size(), storage, true, false, &lossy);
    if (storage == name) return name;
    return storage;
}

void arguments_from_host(int argc, char** argv) {
    // Kept for the rest of the process, as the arguments themselves are.
    // (A deque never moves what it holds.)
    static auto* copies = new std::deque<std::string>;
    std::string storage;
    for (int i = 0; i < argc; ++i) {
        std::string_view converted = text_from_host(argv[i], storage);
        if (converted.data() == argv[i]) continue;
        argv[i] = copies->emplace_back(converted).data();
    }
}

KeyText key_from_host(const unsigned char* bytes, std::size_t count, std::string& out) {
    out.clear();
    const Converter* c = converter();
    const char* text = reinterpret_cast<const char*>(bytes);
    if (c == nullptr) {
        out.assign(text, count);
        return KeyText::complete;
    }
    if (transcoding.host.utf8) {
        std::size_t n = utf8_length(bytes[0]);
        if (n == 0 || count > n) return KeyText::refused;
        for (std::size_t i = 1; i < count; ++i)
            if (!continuation(text[i])) return KeyText::refused;
        if (count < n) return KeyText::incomplete;
        bool lossy = false;
        utf8_char_from_host(c->from_host, text, n, out, &lossy);
        if (lossy) out.clear();
        return lossy ? KeyText::refused : KeyText::complete;
    }
    ::iconv(c->from_host, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* in = const_cast<char*>(text);
    std::size_t in_left = count;
    char* o = buffer;
    std::size_t o_left = sizeof buffer;
    if (::iconv(c->from_host, &in, &in_left, &o, &o_left) == static_cast<std::size_t>(-1))
        return errno == EINVAL && count < 8 ? KeyText::incomplete : KeyText::refused;
    out.assign(buffer, static_cast<std::size_t>(o - buffer));
    return out.empty() ? KeyText::incomplete : KeyText::complete;
}

std::size_t chunk_to_host(const char* text, std::size_t length, std::string& out, bool at_end,
                          bool pad_narrow) {
    bool lossy = false;
    return to_host_chunk(text, length, out, at_end, pad_narrow, &lossy);
}

std::size_t chunk_from_host(const char* text, std::size_t length, std::string& out, bool at_end) {
    bool lossy = false;
    return from_host_chunk(text, length, out, at_end, &lossy);
}

bool double_byte_to_utf8() {
    if (!transcoding_active() || !transcoding.host.utf8) return false;
    for (int c = 0x80; c < 0x100; ++c)
        if (is_process_lead_byte(static_cast<unsigned char>(c))) return true;
    return false;
}

} // namespace vosku
