// Stands in for the built-in "alias" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_alias(std::FILE*, ArgList&) { return pending_builtin("alias"); }
} // namespace vosku
