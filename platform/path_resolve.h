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

// The bytes of the OS/2 character at `p`: 2 for a double-byte character of the process code
// page (a lead byte not before the end), else 1. Text converted to the host encoding is stepped
// byte by byte.
std::size_t os2_char_length(const char* p);

// Appends `os2` (a directory or path without drive) to `host` with every "\\" that is a
// character of its own turned into "/".
void append_host_separators(std::string& host, const std::string& os2);

// Resolves as to_host does; `lookup` chooses the letter-case lookup of each component.
APIRET resolve_path(const char* os2_path, bool lookup, ResolvedPath& out);

// The OS/2 form "X:\rest" of a resolved path, with `separator` between components.
std::string os2_form(const ResolvedPath& path, char separator);

// sys_search_program (files.h) without a size limit: the OS/2 path of the program found.
APIRET search_program(const char* name, std::string& os2);

} // namespace vosku
