// Stands in for the built-in "open" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_open(std::FILE*, ArgList&) { return pending_builtin("open"); }
} // namespace vosku
