// Stands in for the built-in "exit" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_exit(std::FILE*, ArgList&) { return pending_builtin("exit"); }
} // namespace vosku
