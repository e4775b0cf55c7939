// Stands in for the built-in "popd" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_popd(std::FILE*, ArgList&) { return pending_builtin("popd"); }
} // namespace vosku
