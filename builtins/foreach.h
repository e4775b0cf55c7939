// The foreach built-in: a body of lines run once for each word.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in foreach: reads the body from the command source up to its end line and runs it with
// the variable set to each word (wildcards expanded).
int cmd_foreach(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
