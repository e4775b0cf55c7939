// Stands in for the built-in "cache" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_cache(std::FILE*, ArgList&) { return pending_builtin("cache"); }
} // namespace vosku
