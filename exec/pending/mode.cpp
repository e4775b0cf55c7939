// Stands in for the built-in "mode" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_mode(std::FILE*, ArgList&) { return pending_builtin("mode"); }
} // namespace vosku
