// The incremental search commands. The search is not built yet: each beeps and changes nothing.
#include "editor/functions.h"
#include "editor/shell.h"

namespace vosku::ed {

int i_search(Shell& e) {
    e.beep();
    return 0;
}

int rev_i_search(Shell& e) {
    e.beep();
    return 0;
}

} // namespace vosku::ed
