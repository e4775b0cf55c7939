// OS/2 paths and host paths: drive-relative resolution, "\" or "/" separators, ".." never above a
// drive root, and the case-insensitive lookup of each component.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/os2_types.h"

namespace vosku {

// Longest host path the layer produces; a longer one fails with ERROR_FILENAME_EXCED_RANGE.
inline constexpr std::size_t host_path_max = 4095;

// OS/2 path to absolute host path. "X:" selects drive X (its current directory when the rest is
// relative), a leading "\" or "/" is the root of the current (or named) drive, empty components
// and "." are dropped, ".." steps up but never above the drive root. Each component is looked up
// exactly first; when it is missing, the directory is read once for a name equal to it with ASCII
// letters folded (the first such name byte-wise wins); a component that matches nothing is kept
// as typed. Errors: ERROR_PATH_NOT_FOUND for an empty path, ERROR_INVALID_DRIVE for an unmapped
// drive, ERROR_FILENAME_EXCED_RANGE for a result over host_path_max.
APIRET to_host(const char* os2_path, std::string& host);

// The same without the letter-case lookup (purely textual).
APIRET to_host_lexical(const char* os2_path, std::string& host);

// Host path (absolute, or relative to the host working directory) to OS/2 form: the drive whose
// root is the longest prefix, ":" and the rest with "\" separators ("/home/me" is "C:\home\me").
// ERROR_PATH_NOT_FOUND when no drive holds the path.
APIRET from_host(const char* host_path, std::string& os2);

// The C library's absolute path: "X:/dir/name" with "/" separators and an upper-case drive,
// resolved textually from the drive's current directory. ERROR_BUFFER_OVERFLOW when it does not
// fit into `size` bytes, and the errors of to_host. sys_abspath keeps every component as typed;
// sys_fullpath also puts each existing component into its on-disk letter case.
APIRET sys_abspath(char* buffer, const char* path, std::size_t size);
APIRET sys_fullpath(char* buffer, const char* path, std::size_t size);

// One argument for a host program, converted from OS/2 form as cmd.exe converts them: "X:\..."
// or "X:/..." of a mapped drive becomes the host path; a word with "\" and no "/" gets "/" when
// the "/" form names an existing entry (a relative one looked up with letter case ignored, as
// to_host does, and given in its on-disk case), or, unless the word was `quoted`, a new name in
// an existing directory; it never begins with "\" unless that path exists. Anything else is
// unchanged. CMD_NOARGCONV=1 in the environment turns the conversion off. The text of the
// result is in the host encoding.
void host_argument(const char* word, std::string& out, bool quoted = false);

// What an OS/2 program's runtime made of a wildcard argument: when the last component of `word`
// holds "*" or "?", appends to `out`, for each name of that directory that matches it ("*" any
// sequence, "?" one character, ASCII letter case ignored; names compared as the code page shows
// them), the host-form argument: the directory part as host_argument converts it, then the name
// exactly as the directory holds it (also a name the code page cannot hold). Sorted byte-wise
// by the names as shown; names beginning with "." only for a pattern beginning with ".", never
// "." or "..". False, with `out` untouched, when the word has no such wildcard, names an
// existing entry as it is written, or matches nothing: the word is then passed as it is.
bool expand_wildcard_word(const char* word, std::vector<std::string>& out);

// The host-form arguments of one word: its wildcard expansion, else host_argument; appended to
// `out`. CMD_NOARGCONV=1 turns both off (the word's text is still put into the host encoding).
void host_arguments_of(const char* word, std::vector<std::string>& out);

} // namespace vosku
