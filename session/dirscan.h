// Directory searches (DirScan), file entries made from them or from explicit paths (FileEntry),
// and sorted lists of entries (FileList) with the comparisons the sort modes use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/str_buffer.h"

namespace vosku {

// OS/2 attribute bits of an entry.
enum FileAttribute : unsigned {
    attr_read_only = 0x01,
    attr_hidden = 0x02,
    attr_system = 0x04,
    attr_label = 0x08,
    attr_directory = 0x10,
    attr_archived = 0x20,
};

// The mask used throughout the shell: normal files plus read-only, hidden, system, directory and
// archived ones (all but volume labels).
constexpr unsigned all_file_attributes = 0x37;

// A packed OS/2 time stamp. time: two-second units in bits 0-4, minutes 5-10, hours 11-15;
// date: day 0-4, month 5-8, years since 1980 in 9-15.
struct Stamp {
    std::uint16_t time = 0;
    std::uint16_t date = 0;

    int year() const { return 1980 + (date >> 9); }
    int month() const { return (date >> 5) & 0x0f; }
    int day() const { return date & 0x1f; }
    int hours() const { return time >> 11; }
    int minutes() const { return (time >> 5) & 0x3f; }
    int seconds() const { return (time & 0x1f) * 2; }
};

// What a directory search returns for one entry.
struct FindData {
    Stamp created;
    Stamp accessed;
    Stamp written;
    std::uint64_t size = 0;      // file size in bytes
    std::uint64_t allocated = 0; // allocated size in bytes
    unsigned attributes = 0;     // FileAttribute bits
    std::uint32_t ea_size = 0;   // size of the extended-attribute list
    unsigned name_length = 0;
    char name[256] = {}; // terminated
};

// One directory search. While the object lives the process code page is 932; the destructor
// closes the search and restores the code page that was current at construction (also when the
// search failed or was never opened).
class DirScan {
public:
    DirScan();
    ~DirScan();
    DirScan(const DirScan&) = delete;
    DirScan& operator=(const DirScan&) = delete;

    // Searches every entry of `dir` ("\\" is added before "*" unless dir ends in "\\" or ":";
    // "/" counts as "\\"). `attributes` is the may-have mask (all_file_attributes usually).
    void open_directory(const char* dir, unsigned attributes);
    // Searches the entries matching `pattern` (wildcards in its last component).
    void open_pattern(const char* pattern, unsigned attributes);
    // Steps to the next entry; valid() tells whether there is one.
    void next();
    // True when find_data holds an entry.
    bool valid() const { return last_result == 0; }

    const char* name() const { return find_data.name; }
    unsigned attributes() const { return find_data.attributes; }
    bool is_directory() const { return (find_data.attributes & attr_directory) != 0; }

    unsigned long handle;          // search handle, -1 (HDIR_CREATE) before the first search
    FindData find_data;            // the current entry
    unsigned long count;           // entries asked for and returned per call: 1
    unsigned long last_result;     // result of the last search call; 0 = find_data is valid
    unsigned long saved_code_page; // code page at construction (0 when the query failed)
    // Whether searches total each entry's extended attributes into find_data.ea_size; a caller
    // that never looks at ea_size may clear it before opening, to save a host call per entry.
    bool query_ea_size = true;
    // Whether searches may skip examining regular files and directories (FIL_NAMES): only the
    // name and the directory and hidden bits are then reliable. For callers that need names.
    bool names_only = false;

private:
    void find_first(const char* pattern, unsigned attributes);
};

// Copies src into dst turning every "/" into "\\", double-byte characters as units; `room` is the
// size of dst including the terminator. Throws SmartPtr::BorderOut when src does not fit. Returns
// the first byte of the last character copied (0 for an empty src).
unsigned char copy_path(char* dst, std::size_t room, const char* src);

// One file, allocated as a single block: these fields followed by the terminated name.
struct FileEntry {
    FileEntry* next;
    FileEntry* prev;
    std::uint64_t size;
    std::uint32_t ea_size;
    std::uint16_t attributes;
    Stamp created;
    Stamp accessed;
    Stamp written;
    std::uint32_t name_length;

    char* name() { return reinterpret_cast<char*>(this + 1); }
    const char* name() const { return reinterpret_cast<const char*>(this + 1); }
    bool is_directory() const { return (attributes & attr_directory) != 0; }
};

// Frees an entry made by the functions below.
void free_entry(FileEntry* entry);

// A new entry from the scan's current entry, links empty; null when memory is short.
FileEntry* entry_from_scan(const DirScan& scan);

// A status entry for one explicit path: found by a directory search or, failing that (a root, a
// drive's current directory), by a path query. Its name is `path` exactly as given. Null when the
// path does not exist or is longer than 255 bytes.
FileEntry* entry_from_path(const char* path);

// A new block with the same contents as `entry` and empty links; null when memory is short.
FileEntry* entry_copy(const FileEntry* entry);

// Sort modes of FileList::sort and compare_entries; sort_reverse added reverses the order.
enum SortMode : int {
    sort_name = 0,        // byte-wise
    sort_created = 1,     // creation time, newest first; equal times in descending name order
    sort_accessed = 2,    // last access, newest first; then by name
    sort_size = 3,        // largest first; then by name
    sort_extension = 4,   // text after the last "." (none sorts first); then by name
    sort_written = 5,     // last write, newest first; then by name
    sort_name_nocase = 6, // byte-wise, but names equal ignoring ASCII case compare equal
    sort_natural = 7,     // compare_natural, then byte-wise
    sort_unsorted = 8,    // and above: as found
    sort_reverse = 0x100,
};

// Compares two stamps by year, month, day, hours, minutes, two-second units.
int compare_stamp(const Stamp& a, const Stamp& b);

// Natural order: digit runs compare by value, then the shorter run ("1" before "01") first;
// other bytes compare unsigned. "file2" < "file10", "7" < "07", "1" < "1x".
int compare_natural(const char* a, const char* b);

// Negative when `a` sorts before `b` in `mode` (reversal included), zero when equal, positive
// after. Modes 8 and above answer "after" always.
int compare_entries(const FileEntry* a, const FileEntry* b, int mode);

// A list of entries it owns, with an optional owned label.
class FileList {
public:
    FileList() = default;
    ~FileList() { clear(); }
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;

    // Links `entry` (made by the functions above) in front of head.
    void add(FileEntry* entry);
    // Sorts in place by `mode` with a merge sort whose merge takes the left entry only when it
    // compares before the right one; so mode 8 turns the list (newest added first) into the
    // order in which the entries were added. When `order` is given it receives the entries in
    // their new order, sparing callers a walk along the links.
    void sort(int mode, std::vector<FileEntry*>* order = nullptr);
    // Replaces the label by a copy of `text` (null: no label). May raise MallocError.
    void set_label(const char* text);
    // Frees every entry and the label.
    void clear();
    // The last entry, or null.
    FileEntry* last() const;

    FileEntry* head = nullptr;
    HeapString label;
    int count = 0;
};

} // namespace vosku
