// Stands in for the built-in "pushd" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_pushd(std::FILE*, ArgList&) { return pending_builtin("pushd"); }
} // namespace vosku
