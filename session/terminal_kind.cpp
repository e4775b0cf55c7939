// TERM and NO_COLOR.
#include "session/terminal_kind.h"

#include <cstring>

#include "session/local_variables.h"

namespace vosku {

bool plain_terminal(const LocalVariables& variables) {
    const char* term = variables.get("TERM");
    if (term == nullptr || term[0] == '\0') return true;
    static const char* const plain[] = {"dumb", "emacs", "cons25"};
    for (const char* name : plain)
        if (std::strcmp(term, name) == 0) return true;
    return false;
}

bool colour_refused(const LocalVariables& variables) {
    const char* value = variables.get("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

} // namespace vosku
