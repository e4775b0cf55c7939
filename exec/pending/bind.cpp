// Stands in for the built-in "bind" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_bind(std::FILE*, ArgList&) { return pending_builtin("bind"); }
} // namespace vosku
