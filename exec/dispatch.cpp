// The built-ins exit and rem.
#include "exec/dispatch.h"

#include "exec/executor.h"

namespace vosku {

int cmd_exit(std::FILE*, ArgList&) {
    return status_exit;
}

int cmd_rem(std::FILE*, ArgList&) {
    return 0;
}

} // namespace vosku
