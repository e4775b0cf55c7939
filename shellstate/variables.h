// Local variables (set with `let`) over the environment, and pass 2 of the command-line passes:
// "%NAME%" references, "~" forms, dot runs and ";".
#pragma once

#include "base/str_buffer.h"

namespace vosku {

// One local variable: both texts are owned (allocated with malloc); the name is upper case.
struct LocalVar {
    char* name;
    char* value;
};

// Frees a record and its two texts (null: nothing); the local-variable table's release.
void release_hash_value(LocalVar* variable);

// The value of the local variable NAME (ASCII letters upper-cased), else of the environment
// variable NAME, else null. The text stays valid until the variable is changed.
const char* get_variable(const char* name);

// The local variable NAME (ASCII letters upper-cased), or null when there is none: get_variable
// without the environment.
const char* get_local_variable(const char* name);

// A count that changes whenever a local variable is set or removed.
unsigned long local_variables_generation();

// Sets the local variable NAME (upper-cased) to a copy of `value`; a null value removes it.
// May raise MallocError.
void set_variable(const char* name, const char* value);

// Appends the expansion of one reference (the text between the "%" signs, upper case) to `out`:
// "NAME" gives its value; "NAME:m" with m one of h, t, r, e (either case) the value with that
// path modifier; an unset variable gives nothing. May raise StrBuffer::MallocError.
void append_variable(const char* reference, StrBuffer& out);

// Pass 2: drops a leading "@", expands "%NAME%" references, "~" forms, runs of three or more dots
// and a word-leading ";" (as "&;"). Returns the new line (null when it is empty); the caller keeps
// ownership of `line`. May raise StrBuffer::MallocError.
HeapString expand_variables(const char* line);
// True when pass 2 would return `line` byte for byte, so that it can be skipped.
bool variables_leave_unchanged(const char* line);

// Calls `visit` with every local variable in table order (the listing order of `let`).
void for_each_local_variable(void (*visit)(const LocalVar& variable, void* context), void* context);

} // namespace vosku
