// The open built-in: opens Workplace Shell objects and folders.
#pragma once

namespace vosku {

// Turns "/" into "\" in `name` (double-byte characters stepped over), drops a trailing "\" unless
// it is the first character or follows ":", then opens the object with `setup` ("OPEN=DEFAULT").
// Results are not examined: a name that is no object opens nothing.
void open_object(const char* name, const char* setup);

} // namespace vosku
