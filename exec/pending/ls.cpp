// Stands in for the built-in "ls" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_ls(std::FILE*, ArgList&) { return pending_builtin("ls"); }
} // namespace vosku
