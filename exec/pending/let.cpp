// Stands in for the built-in "let" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_let(std::FILE*, ArgList&) { return pending_builtin("let"); }
} // namespace vosku
