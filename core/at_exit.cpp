// The end of an interactive session: the ATEXIT command or the farewell.
#include <cstdio>

#include "core/startup.h"
#include "exec/executor.h"
#include "session/local_variables.h"

namespace vosku {

void at_exit() {
    const char* command = get_variable("ATEXIT");
    if (command != nullptr) {
        run_line(stdin, command);
        return;
    }
    std::fputs("\nGood bye!\n", stdout);
}

} // namespace vosku
