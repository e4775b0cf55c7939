// The completion commands. Completion itself is not built yet: the editor's completion
// operations beep and leave the line as it is.
#include "editor/functions.h"
#include "editor/shell.h"

namespace vosku::ed {

int complete(Shell& e) {
    e.last_completion = e.complete_word();
    return 0;
}

int complete2(Shell& e) {
    e.last_completion = e.complete_menu();
    return 0;
}

int complete_to_fullpath(Shell& e) {
    e.last_completion = e.complete_path(nullptr);
    return 0;
}

int complete_to_url(Shell& e) {
    e.last_completion = e.complete_path("file:///");
    return 0;
}

} // namespace vosku::ed
