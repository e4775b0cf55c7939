// Stands in for the built-in "source" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_source(std::FILE*, ArgList&) { return pending_builtin("source"); }
} // namespace vosku
