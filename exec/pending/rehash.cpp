// Stands in for the built-in "rehash" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_rehash(std::FILE*, ArgList&) { return pending_builtin("rehash"); }
} // namespace vosku
