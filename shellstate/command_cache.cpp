// The command-name cache: names carved downward from the end of 1028-byte blocks, linked in
// case-insensitive order.
#include "shellstate/command_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/str_buffer.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/find.h"
#include "platform/list_items.h"
#include "platform/state_registry.h"
#include "session/local_variables.h"

namespace vosku {

namespace {

// A storage block: the link to the previous block at its start, entries carved from its end.
struct Block {
    Block* previous;
};

constexpr std::size_t entry_alignment = alignof(CommandName);

// The cache of the process, which `rehash` rebuilds and completion reads.
struct CommandCache {
    Block* last_block = nullptr;
    int block_count = 0;
    std::size_t room = 0; // free bytes between the link and the lowest entry of last_block
    int names_offered = 0;
    const CommandName* first_name = nullptr;
};
CommandCache cache;

void reset_command_cache() {
    clear_command_cache();
}

const StateRecord command_cache_record("shellstate/command_cache", StateScope::program,
                                       reset_command_cache);

char* block_bytes(Block* block) {
    return reinterpret_cast<char*>(block);
}

std::size_t entry_size(std::size_t length) {
    const std::size_t raw = offsetof(CommandName, name) + length + 1;
    return (raw + entry_alignment - 1) / entry_alignment * entry_alignment;
}

// Room for `size` bytes, taking a new block when the current one has no more than that.
CommandName* carve(std::size_t size) {
    if (cache.last_block == nullptr || cache.room <= size) {
        void* memory = std::malloc(command_cache_block_size);
        if (memory == nullptr) throw MallocError();
        auto* block = static_cast<Block*>(memory);
        block->previous = cache.last_block;
        cache.last_block = block;
        ++cache.block_count;
        cache.room = command_cache_block_size - sizeof(Block);
        cache.room -= cache.room % entry_alignment;
    }
    cache.room -= size;
    return reinterpret_cast<CommandName*>(block_bytes(cache.last_block) + sizeof(Block) +
                                          cache.room);
}

// Gathers the names of one ";"-separated list of directories.
class Gatherer {
public:
    // `extensions` null: every file; otherwise the names with one of the extensions, plus (for
    // the program path) files without an extension that the user may execute, as Linux programs
    // have none.
    void scan_list(const char* list, const char* const* extensions, bool programs) {
        ListItems entries(list);
        for (std::string_view entry; entries.next_nonempty(entry);)
            scan_directory(std::string(entry), extensions, programs);
    }

    std::vector<CommandName*> names;

private:
    void scan_directory(std::string directory, const char* const* extensions, bool programs) {
        // A directory listed twice (/bin and /usr/bin, one directory) offers the same names
        // again, every one of them already taken: they are counted without reading it again.
        FileStatus status;
        const bool known = sys_stat(directory.c_str(), status) == NO_ERROR && status.is_directory;
        if (known) {
            for (const Scanned& s : scanned)
                if (s.device == status.device && s.inode == status.inode &&
                    s.extensions == extensions && s.programs == programs) {
                    cache.names_offered += s.offered;
                    return;
                }
        }
        const int offered_before = cache.names_offered;
        scan_names(std::move(directory), extensions, programs);
        if (known)
            scanned.push_back({status.device, status.inode, extensions, programs,
                               cache.names_offered - offered_before});
    }

    void scan_names(std::string directory, const char* const* extensions, bool programs) {
        if (directory.back() != '\\' && directory.back() != '/' && directory.back() != ':')
            directory += '\\';
        const std::string pattern = directory + "*";
        HDIR handle = HDIR_CREATE;
        FILEFINDBUF4 found;
        ULONG count = 1;
        // Only the names and their kinds are needed: the directory tells them for most entries.
        if (DosFindFirst(pattern.c_str(), &handle, 0x37, &found, sizeof found, &count, FIL_KINDS) !=
            NO_ERROR)
            return;
        do {
            if (count == 0) break;
            consider(handle, found, extensions, programs);
            count = 1;
        } while (DosFindNext(handle, &found, sizeof found, &count) == NO_ERROR);
        DosFindClose(handle);
    }

    void consider(HDIR handle, const FILEFINDBUF4& found, const char* const* extensions,
                  bool programs) {
        const char* name = found.achName;
        const std::size_t length = found.cchName;
        if (length == 0 || (found.attrFile & (FILE_DIRECTORY | FILE_HIDDEN)) != 0) return;
        if (name[length - 1] == '~') return;
        if (extensions != nullptr && !has_extension(name, extensions)) {
            if (!programs || std::strchr(name, '.') != nullptr) return;
            if (!found_executable(handle)) return;
        }
        add(name, length);
    }

    void add(const char* name, std::size_t length) {
        ++cache.names_offered;
        std::string folded(name, length);
        for (char& c : folded)
            c = ascii_lower(c);
        if (!seen.insert(std::move(folded)).second) return;
        CommandName* entry = carve(entry_size(length));
        entry->next = nullptr;
        entry->length = static_cast<unsigned short>(length);
        std::memcpy(entry->name, name, length + 1);
        names.push_back(entry);
    }

    std::unordered_set<std::string> seen;

    // The directories read so far, by identity, and the names each offered.
    struct Scanned {
        std::uint64_t device;
        std::uint64_t inode;
        const char* const* extensions;
        bool programs;
        int offered;
    };
    std::vector<Scanned> scanned;
};

} // namespace

int compare_command_names(const char* a, const char* b) {
    const int first = ascii_lower(static_cast<unsigned char>(a[0])) -
                      ascii_lower(static_cast<unsigned char>(b[0]));
    if (first != 0) return first;
    return compare_nocase(a, b);
}

void clear_command_cache() {
    while (cache.last_block != nullptr) {
        Block* previous = cache.last_block->previous;
        std::free(cache.last_block);
        cache.last_block = previous;
    }
    cache.block_count = 0;
    cache.room = 0;
    cache.names_offered = 0;
    cache.first_name = nullptr;
}

void rebuild_command_cache(const LocalVariables& variables) {
    clear_command_cache();
    static const char* const program_extensions[] = {"exe", "cmd", "com", nullptr};
    static const char* const class_extensions[] = {"class", nullptr};
    Gatherer gatherer;
    // Links whatever was gathered, also when memory runs out part of the way.
    struct Linker {
        Gatherer& g;
        ~Linker() {
            std::stable_sort(g.names.begin(), g.names.end(),
                             [](const CommandName* a, const CommandName* b) {
                                 return compare_command_names(a->name, b->name) < 0;
                             });
            for (std::size_t i = 0; i + 1 < g.names.size(); ++i)
                g.names[i]->next = g.names[i + 1];
            cache.first_name = g.names.empty() ? nullptr : g.names.front();
        }
    } linker{gatherer};
    gatherer.scan_list(variables.get("PATH"), program_extensions, true);
    gatherer.scan_list(variables.get("SCRIPTPATH"), nullptr, false);
    gatherer.scan_list(variables.get("CLASSPATH"), class_extensions, false);
}

int command_cache_names() {
    return cache.names_offered;
}

long command_cache_bytes() {
    return static_cast<long>(cache.block_count) * command_cache_block_size;
}

const CommandName* command_cache_first() {
    return cache.first_name;
}

} // namespace vosku
