// Stands in for the built-in "set" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_set(std::FILE*, ArgList&) { return pending_builtin("set"); }
} // namespace vosku
