// The clipboard commands. The clipboard connection is not built yet: each beeps and changes
// nothing.
#include "editor/functions.h"
#include "editor/shell.h"

namespace vosku::ed {

int copy(Shell& e) {
    e.beep();
    return 0;
}

int cut(Shell& e) {
    e.beep();
    return 0;
}

int paste(Shell& e) {
    e.beep();
    return 0;
}

int paste_test(Shell& e) {
    e.beep();
    return 0;
}

} // namespace vosku::ed
