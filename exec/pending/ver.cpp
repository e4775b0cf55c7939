// Stands in for the built-in "ver" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_ver(std::FILE*, ArgList&) { return pending_builtin("ver"); }
} // namespace vosku
