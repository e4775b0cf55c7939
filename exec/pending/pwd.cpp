// Stands in for the built-in "pwd" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_pwd(std::FILE*, ArgList&) { return pending_builtin("pwd"); }
} // namespace vosku
