// Stands in for the built-in "history" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_history(std::FILE*, ArgList&) { return pending_builtin("history"); }
} // namespace vosku
