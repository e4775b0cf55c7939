// Inside the platform layer only: an OS/2 path resolved to its drive and host path.
#pragma once

#include <cstddef>
#include <string>

#include "platform/os2_types.h"

namespace vosku {

struct ResolvedPath {
    char drive = 0;              // upper-case letter of the drive the path is on
    std::string host;            // absolute host path
    std::size_t root_length = 0; // length of the drive root within `host` (0 for "/")
    bool at_root = false;        // the path is the drive root itself
};

// The bytes of the character at `p` of text in the process code page: 2 for a double-byte
// character (a lead byte not before the end), else 1.
std::size_t os2_char_length(const char* p);

// The same for host text (names and paths as the host holds them): while text is converted,
// host text is stepped byte by byte (no byte of a UTF-8 character has the value of an ASCII
// one); otherwise it is text of the code page.
std::size_t host_char_length(const char* p);

// Appends `os2` (a host-form directory or path without drive, with "\\" separators, as a drive's
// current directory is kept) to `host` with every "\\" that is a character of its own turned
// into "/".
void append_host_separators(std::string& host, const std::string& os2);

// Resolves as to_host does; `lookup` chooses the letter-case lookup of each component.
APIRET resolve_path(const char* os2_path, bool lookup, ResolvedPath& out);

// The OS/2 form "X:\rest" of a resolved path, with `separator` between components, in the
// process code page.
std::string os2_form(const ResolvedPath& path, char separator);

// sys_search_program (files.h) without a size limit: the OS/2 path of the program found. With
// `current_directory_first`, a name without a directory part is tried in the current directory
// before PATH, where cmd.exe finds the programs it starts.
APIRET search_program(const char* name, std::string& os2, bool current_directory_first = false);

// The host name of the entry that the last DosFindFirst or DosFindNext of `handle` delivered
// (the entry's name as the directory holds it, before its conversion into the code page); null
// for a handle that is not open.
const char* found_host_name(HDIR handle);

} // namespace vosku
