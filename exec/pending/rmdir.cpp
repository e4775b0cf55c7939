// Stands in for the built-in "rmdir" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_rmdir(std::FILE*, ArgList&) { return pending_builtin("rmdir"); }
} // namespace vosku
