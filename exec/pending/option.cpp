// Stands in for the built-in "option" until its family defines it; deleted then.
#include "exec/builtin_handlers.h"
#include "exec/pending/pending.h"

namespace vosku {
int cmd_option(std::FILE*, ArgList&) { return pending_builtin("option"); }
} // namespace vosku
