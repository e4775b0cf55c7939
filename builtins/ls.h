// The ls built-in: short listings in columns, the long format, colours from LS_COLORS, sort
// orders, recursion, the "[more]" pager and the hand-over to the system's ls.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The classic entry point: argv[0] is the command name, argv[1..argc-1] options and names, in
// order; output goes to `out`. Returns 0, 1 when some name did not exist, -32766 when
// interrupted. Used by cmd_ls (through call_with_argv) and by `which` to show one found file.
int ls_main(Session& session, int argc, char** argv, std::FILE* out);

// The built-in ls: ls_main through call_with_argv.
int cmd_ls(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
