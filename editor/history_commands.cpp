// The history recall commands previous_history and next_history over the recall list.
#include "editor/functions.h"
#include "editor/shell.h"
#include "shellstate/recall_list.h"

#include <cstring>

namespace vosku {
namespace {

// A run of identical neighbouring lines counts as one line: these find its ends.
const RecallNode* oldest_of_run(const RecallNode* node) {
    while (node->older && std::strcmp(node->text, node->older->text) == 0)
        node = node->older;
    return node;
}

const RecallNode* newest_of_run(const RecallNode* node) {
    while (node->newer && std::strcmp(node->text, node->newer->text) == 0)
        node = node->newer;
    return node;
}

} // namespace

namespace ed {

int previous_history(Shell& e) {
    const RecallNode* node = e.history_cursor;
    if (node == nullptr || e.modified) {
        node = recall_list().newest();
    } else {
        // Leave the run shown now, whichever of its lines is the current one.
        const char* shown = node->text;
        while (node && std::strcmp(node->text, shown) == 0)
            node = node->older;
    }
    if (node) node = oldest_of_run(node);
    e.history_cursor = node;
    e.clear_line();
    if (node) e.insert_text(node->text);
    e.modified = false;
    return 0;
}

int next_history(Shell& e) {
    e.clear_line();
    const RecallNode* node = e.history_cursor;
    if (node) {
        const char* shown = node->text;
        while (node && std::strcmp(node->text, shown) == 0)
            node = node->newer;
        if (node) {
            node = newest_of_run(node);
            e.insert_text(node->text);
        }
        e.history_cursor = node;
    }
    e.modified = false;
    return 0;
}

} // namespace ed
} // namespace vosku
