// The built-ins exit and rem.
#include "exec/dispatch.h"

#include "exec/executor.h"

namespace vosku {

int cmd_exit(Session&, std::FILE*, ArgList&) {
    return status_exit;
}

int cmd_rem(Session&, std::FILE*, ArgList&) {
    return 0;
}

} // namespace vosku
