// Stands in for the built-in "bindkey" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_bindkey(std::FILE*, ArgList&) { return pending_builtin("bindkey"); }
} // namespace vosku
