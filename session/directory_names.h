// The names of a directory as a names-only directory search gives them, read in one go and kept
// for the next request while the directory stays unchanged, for callers that ask again and again
// (completion at every Tab).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/find.h"

namespace vosku {

// One entry: where its name lies in DirectoryNames::text, its length and its attribute bits
// (FileAttribute; only the directory and hidden bits are reliable, as for DirScan::names_only).
struct ListedName {
    std::uint32_t offset;
    std::uint32_t length;
    std::uint32_t attributes;
};

struct DirectoryNames {
    std::vector<ListedName> entries; // in the order of the search
    std::vector<char> text;          // the names, each terminated

    const char* name(const ListedName& entry) const { return text.data() + entry.offset; }
    bool is_directory(const ListedName& entry) const { return (entry.attributes & 0x10) != 0; }
};

// The names of the directory listed last, kept for the next request while the directory stays
// unchanged (its stamp, platform/find.h, is what tells).
class DirectoryNamesCache {
public:
    // The entries but "." and ".." that DirScan::open_directory(dir, all_file_attributes) with
    // names_only finds, in its order; none when the directory cannot be read. When the last call
    // was for the same directory and it has not changed since (nor examined entries, such as
    // links, whose kind could change unseen), its names are given again without a search. Valid
    // until the next call.
    const DirectoryNames& names(const char* dir);

private:
    DirectoryNames names_;
    DirectoryStamp stamp_; // of the directory when its names were read
    bool valid_ = false;   // the names may be given again while the stamp is the same
};

} // namespace vosku
