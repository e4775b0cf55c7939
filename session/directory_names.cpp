// The names of a directory, read by one search and kept while the directory's stamp is the same.
#include "session/directory_names.h"

#include <cstring>

#include "base/str_buffer.h"
#include "platform/find.h"
#include "session/dirscan.h"

namespace vosku {

namespace {

// Room for a search pattern, as DirScan::open_directory has it.
constexpr std::size_t pattern_room = 4200;
// Bytes of names below which the room of a larger directory read before is kept.
constexpr std::size_t cache_floor = 64 * 1024;

struct Reading {
    DirectoryNames* names;
    bool examined = false; // an entry's kind came from examining it (not a dot entry)
};

void take(const FoundName& found, void* context) {
    auto* reading = static_cast<Reading*>(context);
    const char* name = found.name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) return;
    if (found.examined) reading->examined = true;
    DirectoryNames& names = *reading->names;
    const std::size_t offset = names.text.size();
    names.text.insert(names.text.end(), name, name + found.length);
    names.text.push_back('\0');
    names.entries.push_back(ListedName{static_cast<std::uint32_t>(offset),
                                       static_cast<std::uint32_t>(found.length),
                                       static_cast<std::uint32_t>(found.attributes)});
}

} // namespace

const DirectoryNames& DirectoryNamesCache::names(const char* dir) {
    // The pattern is built, the directory stamped and read in the code page a directory search
    // uses, as DirScan::open_directory does: double-byte characters are told by it.
    DirScan code_page;
    char pattern[pattern_room];
    unsigned char last;
    try {
        last = copy_path(pattern, pattern_room - 2, dir);
    } catch (const SmartPtr::BorderOut&) {
        names_ = DirectoryNames();
        valid_ = false;
        return names_;
    }
    std::size_t length = std::strlen(pattern);
    if (last != '\\' && last != ':') pattern[length++] = '\\';
    pattern[length++] = '*';
    pattern[length] = '\0';

    // The stamp is taken before the names are read: a change while they are read shows in the
    // next stamp.
    DirectoryStamp stamp;
    const bool stamped = directory_stamp(pattern, stamp) == NO_ERROR;
    if (stamped && valid_ && stamp == stamp_) return names_;
    valid_ = false;
    names_.entries.clear();
    names_.text.clear();
    // Room kept from a far larger directory read before is given back.
    if (names_.text.capacity() > 4 * cache_floor) {
        names_.text.shrink_to_fit();
        names_.entries.shrink_to_fit();
    }
    Reading reading{&names_};
    (void)find_all_names(pattern, all_file_attributes, take, &reading);
    stamp_ = stamp;
    valid_ = stamped && stamp.settled && !reading.examined;
    return names_;
}

} // namespace vosku
