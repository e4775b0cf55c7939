// Stands in for the built-in "foreach" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_foreach(std::FILE*, ArgList&) { return pending_builtin("foreach"); }
} // namespace vosku
