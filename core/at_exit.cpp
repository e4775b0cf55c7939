// The end of an interactive session: the ATEXIT command or the farewell.
#include <cstdio>

#include "core/startup.h"
#include "exec/executor.h"
#include "statement/session.h"

namespace vosku {

void at_exit(Session& session) {
    const char* command = session.variables.get("ATEXIT");
    if (command != nullptr) {
        run_line(session, stdin, command);
        return;
    }
    std::fputs("\nGood bye!\n", stdout);
}

} // namespace vosku
