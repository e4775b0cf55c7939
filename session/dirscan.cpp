// Directory searches, file entries and sorted file lists.
#include "session/dirscan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/char_tables.h"
#include "base/text.h"
#include "platform/codepage.h"
#include "platform/find.h"

namespace vosku {

namespace {

constexpr unsigned long search_code_page = 932;
// Room for a search pattern: a whole host path plus the drive and the "\*" added.
constexpr std::size_t pattern_room = 4200;
// Room for the path copy of entry_from_path: longer paths yield no entry.
constexpr std::size_t entry_path_room = 256;

FileEntry* allocate_entry(const char* name, std::size_t length) {
    void* block = std::malloc(sizeof(FileEntry) + length + 1);
    if (block == nullptr) return nullptr;
    FileEntry* entry = ::new (block) FileEntry{};
    entry->name_length = static_cast<std::uint32_t>(length);
    std::memcpy(entry->name(), name, length);
    entry->name()[length] = '\0';
    return entry;
}

void fill_entry(FileEntry* entry, const FindData& data) {
    entry->size = data.size;
    entry->ea_size = data.ea_size;
    entry->attributes = static_cast<std::uint16_t>(data.attributes);
    entry->created = data.created;
    entry->accessed = data.accessed;
    entry->written = data.written;
}

// The first code page DosQueryCp reports, 0 when it fails.
unsigned long query_process_code_page() {
    ULONG pages[8];
    ULONG written = 0;
    if (DosQueryCp(sizeof pages, pages, &written) != NO_ERROR || written < sizeof(ULONG)) return 0;
    return pages[0];
}

void copy_status(const FILESTATUS4& from, FindData& to) {
    to.created = {from.ftimeCreation, from.fdateCreation};
    to.accessed = {from.ftimeLastAccess, from.fdateLastAccess};
    to.written = {from.ftimeLastWrite, from.fdateLastWrite};
    to.size = from.cbFile;
    to.allocated = from.cbFileAlloc;
    to.attributes = static_cast<unsigned>(from.attrFile);
    to.ea_size = static_cast<std::uint32_t>(from.cbList);
}

void copy_found(const FILEFINDBUF4& from, FindData& to) {
    copy_status(from, to);
    std::size_t length = from.cchName < sizeof to.name ? from.cchName : sizeof to.name - 1;
    std::memcpy(to.name, from.achName, length);
    to.name[length] = '\0';
    to.name_length = static_cast<unsigned>(length);
}

int compare_bytes(const char* a, const char* b) {
    return std::strcmp(a, b);
}

// The text after the last "." of the name, or null when it has none.
const char* extension_of(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot == nullptr ? nullptr : dot + 1;
}

int unreversed_compare(const FileEntry* a, const FileEntry* b, int mode) {
    int r;
    switch (mode) {
    case sort_name:
        return compare_bytes(a->name(), b->name());
    case sort_created:
        r = compare_stamp(b->created, a->created);
        return r != 0 ? r : compare_bytes(b->name(), a->name());
    case sort_accessed:
        r = compare_stamp(b->accessed, a->accessed);
        return r != 0 ? r : compare_bytes(a->name(), b->name());
    case sort_size:
        if (a->size != b->size) return a->size > b->size ? -1 : 1;
        return compare_bytes(a->name(), b->name());
    case sort_extension: {
        const char* ea = extension_of(a->name());
        const char* eb = extension_of(b->name());
        if (ea == nullptr || eb == nullptr) {
            if (ea != eb) return ea == nullptr ? -1 : 1;
        } else if ((r = compare_bytes(ea, eb)) != 0) {
            return r;
        }
        return compare_bytes(a->name(), b->name());
    }
    case sort_written:
        r = compare_stamp(b->written, a->written);
        return r != 0 ? r : compare_bytes(a->name(), b->name());
    case sort_name_nocase:
        if (compare_ascii_nocase(a->name(), b->name()) == 0) return 0;
        return compare_bytes(a->name(), b->name());
    case sort_natural:
        r = compare_natural(a->name(), b->name());
        return r != 0 ? r : compare_bytes(a->name(), b->name());
    default:
        return 1;
    }
}

// Sorts entries[0, n) through `scratch` (room for n): split with the extra entry on the left,
// merge taking the left entry only when it compares before the right one. This is the list merge
// sort of the file lists (halves found by slow and fast pointers) done over an array of
// pointers, which gives the same order with fewer cache misses.
template <typename T, typename Before>
void merge_sort(T* entries, T* scratch, std::size_t n, Before before) {
    if (n < 2) return;
    std::size_t middle = (n + 1) / 2;
    merge_sort(entries, scratch, middle, before);
    merge_sort(entries + middle, scratch, n - middle, before);
    std::size_t i = 0;
    std::size_t j = middle;
    std::size_t k = 0;
    while (i < middle && j < n) {
        scratch[k++] = before(entries[i], entries[j]) ? entries[i++] : entries[j++];
    }
    while (i < middle)
        scratch[k++] = entries[i++];
    while (j < n)
        scratch[k++] = entries[j++];
    std::copy(scratch, scratch + n, entries);
}

// An entry with the first 16 bytes of its name as two big-endian numbers, so that most byte-wise
// comparisons are decided without touching the (scattered) entries.
struct NameKey {
    std::uint64_t high;
    std::uint64_t low;
    FileEntry* entry;
};

NameKey name_key(FileEntry* e) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, e->name(), e->name_length < 16 ? e->name_length : 16);
    NameKey key{0, 0, e};
    for (int i = 0; i < 8; ++i)
        key.high = key.high << 8 | bytes[i];
    for (int i = 8; i < 16; ++i)
        key.low = key.low << 8 | bytes[i];
    return key;
}

bool name_key_before(const NameKey& a, const NameKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return std::strcmp(a.entry->name(), b.entry->name()) < 0;
}

} // namespace

DirScan::DirScan()
    : handle(HDIR_CREATE), count(1), last_result(ERROR_NO_MORE_FILES),
      saved_code_page(query_process_code_page()) {
    DosSetProcessCp(search_code_page);
}

DirScan::~DirScan() {
    if (handle != HDIR_CREATE) DosFindClose(handle);
    DosSetProcessCp(saved_code_page);
}

void DirScan::find_first(const char* pattern, unsigned attributes) {
    if (handle != HDIR_CREATE) {
        DosFindClose(handle);
        handle = HDIR_CREATE;
    }
    count = 1;
    FILEFINDBUF4 found;
    HDIR new_handle = HDIR_CREATE;
    ULONG found_count = 1;
    last_result = DosFindFirst(pattern, &new_handle, attributes, &found, sizeof found, &found_count,
                               names_only      ? FIL_NAMES
                               : query_ea_size ? FIL_QUERYEASIZE
                                               : FIL_STANDARD);
    count = found_count;
    if (last_result == NO_ERROR) {
        handle = new_handle;
        copy_found(found, find_data);
    }
}

void DirScan::open_directory(const char* dir, unsigned attributes) {
    char pattern[pattern_room];
    unsigned char last;
    try {
        last = copy_path(pattern, pattern_room - 2, dir);
    } catch (const SmartPtr::BorderOut&) {
        last_result = ERROR_FILENAME_EXCED_RANGE;
        return;
    }
    std::size_t length = std::strlen(pattern);
    if (last != '\\' && last != ':') pattern[length++] = '\\';
    pattern[length++] = '*';
    pattern[length] = '\0';
    find_first(pattern, attributes);
}

void DirScan::open_pattern(const char* pattern, unsigned attributes) {
    char copy[pattern_room];
    try {
        copy_path(copy, pattern_room, pattern);
    } catch (const SmartPtr::BorderOut&) {
        last_result = ERROR_FILENAME_EXCED_RANGE;
        return;
    }
    find_first(copy, attributes);
}

void DirScan::next() {
    if (handle == HDIR_CREATE) {
        last_result = ERROR_INVALID_HANDLE;
        return;
    }
    FILEFINDBUF4 found;
    ULONG found_count = 1;
    last_result = DosFindNext(handle, &found, sizeof found, &found_count);
    count = found_count;
    if (last_result == NO_ERROR) copy_found(found, find_data);
}

unsigned char copy_path(char* dst, std::size_t room, const char* src) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
    unsigned char last = 0;
    while (*s != 0) {
        std::size_t width = is_lead_byte(*s) && s[1] != 0 ? 2 : 1;
        if (room <= width) throw SmartPtr::BorderOut();
        room -= width;
        last = *s == '/' ? '\\' : *s;
        *dst++ = static_cast<char>(last);
        if (width == 2) *dst++ = static_cast<char>(s[1]);
        s += width;
    }
    *dst = '\0';
    return last;
}

void free_entry(FileEntry* entry) {
    std::free(entry);
}

FileEntry* entry_from_scan(const DirScan& scan) {
    FileEntry* entry = allocate_entry(scan.find_data.name, scan.find_data.name_length);
    if (entry != nullptr) fill_entry(entry, scan.find_data);
    return entry;
}

FileEntry* entry_from_path(const char* path) {
    char copy[entry_path_room];
    unsigned char last;
    try {
        last = copy_path(copy, entry_path_room, path);
    } catch (const SmartPtr::BorderOut&) {
        return nullptr;
    }
    if (last == '\\' || last == ':') {
        std::size_t length = std::strlen(copy);
        if (length + 2 > entry_path_room) return nullptr;
        copy[length] = '.';
        copy[length + 1] = '\0';
    }
    FindData data;
    FILEFINDBUF4 found;
    HDIR handle = HDIR_CREATE;
    ULONG count = 1;
    if (DosFindFirst(copy, &handle, all_file_attributes, &found, sizeof found, &count,
                     FIL_QUERYEASIZE) == NO_ERROR) {
        DosFindClose(handle);
        copy_status(found, data);
    } else {
        FILESTATUS4 status;
        if (DosQueryPathInfo(copy, FIL_QUERYEASIZE, &status, sizeof status) != NO_ERROR) {
            return nullptr;
        }
        copy_status(status, data);
    }
    FileEntry* entry = allocate_entry(path, std::strlen(path));
    if (entry != nullptr) fill_entry(entry, data);
    return entry;
}

FileEntry* entry_copy(const FileEntry* entry) {
    std::size_t bytes = sizeof(FileEntry) + entry->name_length + 1;
    void* block = std::malloc(bytes);
    if (block == nullptr) return nullptr;
    std::memcpy(block, entry, bytes);
    FileEntry* copy = static_cast<FileEntry*>(block);
    copy->next = nullptr;
    copy->prev = nullptr;
    return copy;
}

int compare_stamp(const Stamp& a, const Stamp& b) {
    // The packed fields run from the most significant (year, hours) down, so the date and then
    // the time compare as plain numbers.
    std::uint32_t x = (std::uint32_t{a.date} << 16) | a.time;
    std::uint32_t y = (std::uint32_t{b.date} << 16) | b.time;
    return x < y ? -1 : x > y ? 1 : 0;
}

int compare_natural(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;;) {
        if (*x >= '0' && *x <= '9' && *y >= '0' && *y <= '9') {
            const unsigned char* run_x = x;
            const unsigned char* run_y = y;
            while (*x >= '0' && *x <= '9')
                ++x;
            while (*y >= '0' && *y <= '9')
                ++y;
            // Compare the values without converting: drop leading zeros, then the longer
            // significant part is larger, then the digits decide.
            const unsigned char* sig_x = run_x;
            const unsigned char* sig_y = run_y;
            while (sig_x < x - 1 && *sig_x == '0')
                ++sig_x;
            while (sig_y < y - 1 && *sig_y == '0')
                ++sig_y;
            std::ptrdiff_t digits_x = x - sig_x;
            std::ptrdiff_t digits_y = y - sig_y;
            if (digits_x != digits_y) return digits_x < digits_y ? -1 : 1;
            int r = std::memcmp(sig_x, sig_y, static_cast<std::size_t>(digits_x));
            if (r != 0) return r;
            std::ptrdiff_t run_length_x = x - run_x;
            std::ptrdiff_t run_length_y = y - run_y;
            if (run_length_x != run_length_y) return run_length_x < run_length_y ? -1 : 1;
            continue;
        }
        if (*x != *y) return *x < *y ? -1 : 1;
        if (*x == 0) return 0;
        ++x;
        ++y;
    }
}

int compare_entries(const FileEntry* a, const FileEntry* b, int mode) {
    int r = unreversed_compare(a, b, mode & 0xff);
    return (mode & sort_reverse) != 0 ? -r : r;
}

void FileList::add(FileEntry* entry) {
    entry->prev = nullptr;
    entry->next = head;
    if (head != nullptr) head->prev = entry;
    head = entry;
    ++count;
}

void FileList::sort(int mode, std::vector<FileEntry*>* order) {
    std::vector<FileEntry*> local;
    std::vector<FileEntry*>& entries = order != nullptr ? *order : local;
    entries.clear();
    entries.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (FileEntry* e = head; e != nullptr; e = e->next)
        entries.push_back(e);
    if (entries.size() < 2) return;
    if (mode == sort_name) {
        std::vector<NameKey> keys;
        keys.reserve(entries.size());
        for (FileEntry* e : entries)
            keys.push_back(name_key(e));
        std::vector<NameKey> key_scratch(keys.size());
        merge_sort(keys.data(), key_scratch.data(), keys.size(), name_key_before);
        for (std::size_t i = 0; i < keys.size(); ++i)
            entries[i] = keys[i].entry;
    } else {
        std::vector<FileEntry*> scratch(entries.size());
        merge_sort(entries.data(), scratch.data(), entries.size(),
                   [mode](const FileEntry* a, const FileEntry* b) {
                       return compare_entries(a, b, mode) < 0;
                   });
    }
    FileEntry* previous = nullptr;
    constexpr std::size_t ahead = 8; // entries lie scattered: ask for the coming ones early
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + ahead < entries.size()) __builtin_prefetch(entries[i + ahead], 1);
        FileEntry* e = entries[i];
        e->prev = previous;
        if (previous != nullptr) previous->next = e;
        previous = e;
    }
    previous->next = nullptr;
    head = entries.front();
}

void FileList::set_label(const char* text) {
    if (text == nullptr) {
        label.reset();
        return;
    }
    char* copy = strdup(text);
    if (copy == nullptr) throw MallocError();
    label.reset(copy);
}

void FileList::clear() {
    FileEntry* e = head;
    while (e != nullptr) {
        FileEntry* next = e->next;
        free_entry(e);
        e = next;
    }
    head = nullptr;
    count = 0;
    label.reset();
}

FileEntry* FileList::last() const {
    FileEntry* e = head;
    if (e == nullptr) return nullptr;
    while (e->next != nullptr)
        e = e->next;
    return e;
}

} // namespace vosku
