// Pass 2 of the command-line passes ("%NAME%" references, "~" forms, dot runs and ";") and the
// let command over the local variables.
#pragma once

#include <cstdio>

#include "base/str_buffer.h"

namespace vosku {

class ArgList;
class LocalVariables;
struct Session;

// Appends the expansion of one reference (the text between the "%" signs, upper case) to `out`:
// "NAME" gives its value; "NAME:m" with m one of h, t, r, e (either case) the value with that
// path modifier; an unset variable gives nothing. May raise StrBuffer::MallocError.
void append_variable(const LocalVariables& variables, const char* reference, StrBuffer& out);

// Pass 2: drops a leading "@", expands "%NAME%" references, "~" forms, runs of three or more dots
// and a word-leading ";" (as "&;"). Returns the new line (null when it is empty); the caller keeps
// ownership of `line`. May raise StrBuffer::MallocError.
HeapString expand_variables(const LocalVariables& variables, const char* line);
// The same into `out` (which the pass appends to): nothing appended means the line is dropped.
void expand_variables_into(const LocalVariables& variables, const char* line, StrBuffer& out);
// True when pass 2 would return `line` byte for byte, so that it can be skipped.
bool variables_leave_unchanged(const char* line);

// The built-in let: lists, shows, sets or removes local variables.
int cmd_let(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
