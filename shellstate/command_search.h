// Finding commands along PATH or SCRIPTPATH, the test for built-in words, and the rehash and
// cache commands over the script cache and the command-name cache.
#pragma once

#include <cstdio>

#include <cstddef>

#include "base/text_span.h"

namespace vosku {

class ArgList;
class BuiltinLookup;
class LocalVariables;
struct Session;

// Kinds of a found command.
enum CommandKind : int {
    kind_not_found = 0,
    kind_exe = 1,   // extension .EXE (any letter case)
    kind_cmd = 2,   // extension .CMD
    kind_com = 3,   // extension .COM
    kind_other = 4, // any other extension, or none
};

// Path buffer sizes of the callers.
inline constexpr std::size_t command_path_size = 256; // pass 5 and which
inline constexpr std::size_t comspec_path_size = 120; // the start-up search for CMD.EXE

// Finds the file for `name`: the name itself (with ".exe", ".cmd", ".com", then bare when it has
// no extension), then, for a name without a directory part, the same in each ";"-separated entry
// of the variable `list_variable` (PATH or SCRIPTPATH) of `variables`. On success
// `buffer` (of `size` bytes) holds the path found and the kind is returned; otherwise it holds
// `name` (cut to fit) and the result is kind_not_found. Candidates that would not fit are skipped.
int search_command(const LocalVariables& variables, const char* name, const char* list_variable,
                   char* buffer, std::size_t size);

// True when `path` can be accessed and is not a directory.
bool file_exists(const char* path);

// True when `word` names a built-in command (letter case ignored while `ignore_cases` is on).
bool is_builtin(BuiltinLookup& builtins, TextSpan word);

// The built-in cache: lists the script cache.
int cmd_cache(Session& session, std::FILE* source, ArgList& args);
// The built-in rehash: empties the script cache and rebuilds the command-name cache.
int cmd_rehash(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
