// The which built-in.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in which: tells what each name resolves to (a replacement, a built-in, or the file
// found).
int cmd_which(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
