// Aliases: the alias table, pass 3 of the command-line passes (alias expansion and the
// re-emission of every statement in normalised form), and the alias and unalias commands.
#pragma once

#include <cstdio>

#include "base/hash.h"
#include "base/str_buffer.h"
#include "base/text_span.h"

namespace vosku {

class ArgList;
struct Session;
struct PreparedLine;

// One alias in one allocated block: the body pointer, the name with its NUL, the body with its
// NUL. `body` points into the same block.
struct Alias {
    char* body;
    char name[1];
};

// Makes an Alias block for `name` and `body` (body_length bytes); null when memory is short.
Alias* make_alias(const char* name, const char* body, std::size_t body_length);

// The global 1024-bucket alias table, keyed by the name exactly as typed.
Hash<Alias>& alias_table();

// The alias named exactly `name`, or null.
const Alias* find_alias(TextSpan name);

// Defines (or redefines) an alias; false when memory is short (nothing changed then).
[[nodiscard]] bool define_alias(const char* name, const char* body);

// Pass 3: each statement re-emitted as its words followed by single blanks (an alias's body
// expanded in place of the statement's words), its redirections in canonical form (where
// `noclobber` refuses an existing target with Noclobber) and its separator. Returns the new line;
// the caller keeps `line`. Raises Noclobber, or MallocError when the output cannot grow.
HeapString expand_aliases(const char* line);
// The same into `out` (which the pass appends to). With `prepared`, it also tells how the new
// line parses when it reads back as the pass parsed it (statements without aliases and
// redirections, each word closed), so that the line need not be parsed again; otherwise
// prepared->text is null.
void expand_aliases_into(const char* line, StrBuffer& out, PreparedLine* prepared = nullptr);

// Appends the expansion of `alias` for the parsed statement `args` (word 0 is the alias name):
// the body with its "%" forms replaced, plus " " and the arguments when the body uses none.
void expand_alias_body(const Alias& alias, const ArgList& args, StrBuffer& out);

// The built-in alias: lists the aliases, shows one, or defines one.
int cmd_alias(Session& session, std::FILE* source, ArgList& args);
// The built-in unalias: removes the named aliases.
int cmd_unalias(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
