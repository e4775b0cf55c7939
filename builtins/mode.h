// The mode built-in.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in mode: sets COLUMNS and LINES for a CO geometry, then runs the line with the command
// processor.
int cmd_mode(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
