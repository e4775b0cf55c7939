// Stands in for the built-in "unalias" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_unalias(std::FILE*, ArgList&) { return pending_builtin("unalias"); }
} // namespace vosku
