// The open built-in: opens Workplace Shell objects and folders.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// Turns "/" into "\" in `name` (double-byte characters stepped over), drops a trailing "\" unless
// it is the first character or follows ":", then opens the object with `setup` ("OPEN=DEFAULT").
// Results are not examined: a name that is no object opens nothing.
void open_object(const char* name, const char* setup);

// The built-in open.
int cmd_open(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
