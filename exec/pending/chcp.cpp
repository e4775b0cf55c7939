// Stands in for the built-in "chcp" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_chcp(std::FILE*, ArgList&) { return pending_builtin("chcp"); }
} // namespace vosku
