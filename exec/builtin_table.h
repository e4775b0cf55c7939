// The table of the 36 built-in commands and their lookup.
#pragma once

#include <cstdio>

#include "base/text_span.h"

namespace vosku {

class ArgList;

// A built-in runs in the shell: the command source it may read further lines from, and the parsed
// statement. Returns its status, or -32768 (exit), -32767 (run the line with CMD.EXE as well),
// -32766 (interrupted).
using BuiltinHandler = int (*)(std::FILE* source, ArgList& args);

// One entry of the static built-in table.
struct Command {
    const char* name; // lower case
    BuiltinHandler handler;
};

inline constexpr int builtin_count = 36;

// The entries in their listed order.
extern const Command builtin_commands[builtin_count];

// Inserts every entry into the 512-bucket hash table; only the first call does anything.
void fill_builtin_table();

// Looks `word` up (filling the table first if needed): without regard to ASCII case when
// `ignore_case`, exactly otherwise. Null when it is not a built-in.
const Command* find_builtin(TextSpan word, bool ignore_case);

// The executor's lookup: ignores case when the `ignore_cases` option is on.
const Command* lookup_builtin(TextSpan word);

} // namespace vosku
