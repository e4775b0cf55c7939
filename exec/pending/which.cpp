// Stands in for the built-in "which" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_which(std::FILE*, ArgList&) { return pending_builtin("which"); }
} // namespace vosku
