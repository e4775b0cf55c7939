// Stands in for the built-in "cd" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_cd(std::FILE*, ArgList&) { return pending_builtin("cd"); }
} // namespace vosku
