// The process environment read and changed by name through an index instead of a scan of every
// entry: the entries are kept in an array of the layer's own that the process environment points
// at, checked against a copy before each use, so that a change made by other means (the C
// library's setenv and unsetenv, an embedded interpreter) is seen and the index built anew.
#pragma once

namespace vosku {

// The value of NAME (exact case) as getenv gives it: the first entry of that name; null when
// there is none. The text can be read at least until NAME has been changed a few more times (a
// later value may be written over it: read it again after a change).
const char* indexed_getenv(const char* name);

// Sets NAME (not empty, no "=") to `value` as setenv(name, value, overwrite) does. False, with
// nothing changed, when memory is short.
bool indexed_setenv(const char* name, const char* value, bool overwrite);

// Removes every entry NAME, as unsetenv does. False, with nothing changed, when memory is short.
bool indexed_unsetenv(const char* name);

} // namespace vosku
