// The md/mkdir and rd/rmdir built-ins.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// Removes one trailing single-byte "\" or "/" from `path` (double-byte characters stepped over).
void strip_trailing_separator(char* path);

// The built-ins md and mkdir.
int cmd_mkdir(Session& session, std::FILE* source, ArgList& args);
// The built-ins rd and rmdir.
int cmd_rmdir(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
