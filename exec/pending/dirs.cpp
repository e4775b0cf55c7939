// Stands in for the built-in "dirs" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_dirs(std::FILE*, ArgList&) { return pending_builtin("dirs"); }
} // namespace vosku
