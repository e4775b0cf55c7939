// Stands in for the built-in "hotkey" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_hotkey(std::FILE*, ArgList&) { return pending_builtin("hotkey"); }
} // namespace vosku
