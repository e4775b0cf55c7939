// Stands in for the built-in "mkdir" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_mkdir(std::FILE*, ArgList&) { return pending_builtin("mkdir"); }
} // namespace vosku
