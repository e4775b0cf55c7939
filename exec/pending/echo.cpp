// Stands in for the built-in "echo" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_echo(std::FILE*, ArgList&) { return pending_builtin("echo"); }
} // namespace vosku
