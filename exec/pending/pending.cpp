// Shared by the stand-ins of exec/pending/.
#include "exec/pending/pending.h"

#include <cstdio>

namespace vosku {
int pending_builtin(const char* name) {
    std::fprintf(stderr, "%s: not available yet\n", name);
    return 1;
}
} // namespace vosku
