// What the file commands share: names with wildcards found through the directory search, the
// name templates of REN and COPY, their messages, and their questions.
#pragma once

#include "platform/os2_types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vosku::cmdproc {

// A name as typed: the directory part with its last separator (or "X:"), and the rest.
struct SplitName {
    std::string directory;
    std::string name;
};
SplitName split_name(std::string_view path);

// True when the name holds "*" or "?".
bool has_wildcards(std::string_view name);

// One entry a name matched.
struct FoundEntry {
    std::string path; // the directory part as typed and the name as stored on disk
    std::string name; // the name as stored on disk
    ULONG attributes = 0;
    std::uint64_t size = 0;
};

// The entries `pattern` names. With wildcards in its last component ("*", "?", "*.*" matching
// every name): the matching files, and directories too when `directories`, sorted by name with
// letter case ignored, never "." or "..", names that begin with "." only for a pattern that
// does. Without: the entry itself (any kind) in its on-disk spelling. 0, or ERROR_FILE_NOT_FOUND
// when nothing matches, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_DRIVE...
APIRET find_entries(const std::string& pattern, bool directories, std::vector<FoundEntry>& out);

// True when the path names an existing directory.
bool is_directory(const std::string& path);

// The name a template makes of `name`, as REN and COPY apply it: "?" takes the character at its
// place, "*" the characters up to the last place where the template's next character occurs
// (the rest of the name when none follows), "." steps to after the name's next ".", any other
// character replaces one. A "." at the end of the result is dropped: "*.txt" makes "a.txt" of
// "a.c", "*.bak" makes "my.notes.bak" of "my.notes.txt", "*." makes "a" of "a.c".
std::string apply_name_template(std::string_view name, std::string_view pattern);

// Writes the files one after another into `target`, as COPY does (MOVE too, between file
// systems): a target that is also the first of several sources is appended to, one that is any
// other source is refused; "NUL" takes the bytes, "CON" shows them. Every write is checked: on a
// failure the message names the file, a target left cut is removed, and the result is false.
bool write_copy(const std::vector<std::string>& sources, const std::string& target);

// Prints "SYSnnnn: text: name" ("SYSnnnn: text" for an empty name) on the error stream for a
// result code of the platform layer.
void report_file_error(APIRET code, std::string_view name);

// Writes the question to standard output and reads answers from standard input until one is
// Y or N (letter case ignored); false for N and at the end of the input.
bool ask_yes_no(const std::string& question);

} // namespace vosku::cmdproc
