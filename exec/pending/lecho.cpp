// Stands in for the built-in "lecho" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_lecho(std::FILE*, ArgList&) { return pending_builtin("lecho"); }
} // namespace vosku
