// The command-name cache of completion: runnable file names on PATH, SCRIPTPATH and CLASSPATH,
// sorted without regard to letter case, stored in a chain of 1028-byte blocks.
#pragma once

#include <cstddef>

namespace vosku {

class LocalVariables;

// One name in a storage block.
struct CommandName {
    const CommandName* next; // the following name in sorted order, or null
    unsigned short length;   // bytes of `name`, without its NUL
    char name[1];            // zero-terminated
};

inline constexpr std::size_t command_cache_block_size = 1028; // a 4-byte link, then 1024 bytes

// Empties the cache and fills it from PATH (EXE, CMD, COM files), SCRIPTPATH (all files) and
// CLASSPATH (CLASS files); directories, hidden files and names ending in "~" are left out. A
// name equal to one present is not added again. May raise MallocError; the names gathered so far
// stay.
void rebuild_command_cache(const LocalVariables& variables);

// Frees every block.
void clear_command_cache();

// Names offered to the cache since it was last emptied (duplicates included); 0: not built.
int command_cache_names();

// Blocks held times 1028.
long command_cache_bytes();

// The first name in sorted order, or null.
const CommandName* command_cache_first();

// Case-insensitive order of the cache: first letters folded to lower case, then whole names
// compared without case. Negative, 0 or positive.
int compare_command_names(const char* a, const char* b);

} // namespace vosku
