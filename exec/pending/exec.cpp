// Stands in for the built-in "exec" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_exec(std::FILE*, ArgList&) { return pending_builtin("exec"); }
} // namespace vosku
