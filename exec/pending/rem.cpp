// Stands in for the built-in "rem" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_rem(std::FILE*, ArgList&) { return pending_builtin("rem"); }
} // namespace vosku
