// The built-in ver: the shell's version, then (through the command processor) the system's.
#include "builtins/ver.h"

#include <cstdio>

#include "exec/executor.h"

namespace vosku {

int cmd_ver(Session&, std::FILE*, ArgList&) {
    std::fputs("Vosku is 1.62\n (static linked version)\ncompiled on May 14 2000", stdout);
    std::fflush(stdout);
    return status_also_cmd;
}

} // namespace vosku
