// The lookup of built-in commands: the handler type, the table's entry, and the hash the executor,
// the command search and which look words up in. The table itself is handed over at start-up.
#pragma once

#include <cstdio>
#include <span>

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

// Makes `table` (static, in its listed order) the built-ins that lookups find. Start-up hands
// over the shell's table before any line runs; until then no word is a built-in.
void install_builtin_table(std::span<const Command> table);

// The installed entries in their listed order (empty before install_builtin_table).
std::span<const Command> installed_builtins();

// Inserts every installed entry into the 512-bucket hash table; only the first call after an
// installation does anything.
void fill_builtin_table();

// Looks `word` up (filling the table first if needed): without regard to ASCII case when
// `ignore_case`, exactly otherwise. Null when it is not a built-in.
const Command* find_builtin(TextSpan word, bool ignore_case);

// The executor's lookup: ignores case when the `ignore_cases` option is on.
const Command* lookup_builtin(TextSpan word);

} // namespace vosku
