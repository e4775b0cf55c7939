// The editor commands for moving, inserting, deleting and accepting, and the function-name table.
#include "base/text.h"
#include "editor/functions.h"

#include "base/options.h"
#include "editor/clipboard.h"
#include "editor/keys.h"
#include "editor/shell.h"
#include "platform/video.h"

#include <algorithm>
#include <iterator>

namespace vosku {
namespace {

constexpr FunctionName function_table[] = {
    {"accept_line", ed::accept_line},
    {"backward_char", ed::backward_char},
    {"backward_delete_char", ed::backward_delete_char},
    {"backward_word", ed::backward_word},
    {"beginning_of_line", ed::beginning_of_line},
    {"bye", ed::bye},
    {"clear_screen", ed::clear_screen},
    {"complete", ed::complete},
    {"complete2", ed::complete2},
    {"complete_first", ed::complete2},
    {"complete_to_fullpath", ed::complete_to_fullpath},
    {"complete_to_url", ed::complete_to_url},
    {"copy", ed::copy},
    {"copy", ed::copy},
    {"cut", ed::cut},
    {"cut", ed::cut},
    {"delete_char", ed::delete_char},
    {"delete_char_or_list", ed::delete_char_or_list},
    {"down_history", ed::next_history},
    {"end_of_line", ed::end_of_line},
    {"flip_overwrite", ed::flip_overwrite},
    {"forward_char", ed::forward_char},
    {"forward_word", ed::forward_word},
    {"i_search", ed::i_search},
    {"keyname", ed::keyname},
    {"kill_line", ed::kill_line},
    {"kill_top_of_line", ed::kill_top_of_line},
    {"kill_whole_line", ed::kill_whole_line},
    {"mark", ed::mark},
    {"newline", ed::accept_line},
    {"next_history", ed::next_history},
    {"paste", ed::paste},
    {"paste", ed::paste},
    {"paste_test", ed::paste_test},
    {"previous_history", ed::previous_history},
    {"quoted_insert", ed::quoted_insert},
    {"rev_i_search", ed::rev_i_search},
    {"self_insert", ed::self_insert},
    {"up_history", ed::previous_history},
    {"vz_next_history", ed::vz_next_history},
    {"vz_prev_history", ed::vz_prev_history},
};

static_assert(std::size(function_table) == 41, "the function-name table has 41 entries");

constexpr bool functions_sorted() {
    for (std::size_t i = 1; i < std::size(function_table); ++i) {
        const char* a = function_table[i - 1].name;
        const char* b = function_table[i].name;
        while (*a && *a == *b)
            ++a, ++b;
        if (static_cast<unsigned char>(*a) > static_cast<unsigned char>(*b)) return false;
    }
    return true;
}
static_assert(functions_sorted(), "the function-name table is sorted by name");

} // namespace

std::span<const FunctionName> function_names() {
    return function_table;
}

const FunctionName* function_by_name(const char* name) {
    auto it = std::lower_bound(
        std::begin(function_table), std::end(function_table), name,
        [](const FunctionName& f, const char* n) { return compare_ascii_nocase(f.name, n) < 0; });
    if (it == std::end(function_table) || compare_ascii_nocase(it->name, name) != 0) return nullptr;
    return it;
}

namespace ed {

int accept_line(Shell& e) {
    e.to_end();
    for (int i = 0; i < e.len(); ++i)
        if (!is_space(static_cast<unsigned char>(e.line()[i]))) return EDIT_ACCEPT;
    return EDIT_BLANK;
}

int backward_char(Shell& e) {
    e.char_left();
    return 0;
}

int backward_delete_char(Shell& e) {
    e.char_left();
    e.delete_at_cursor();
    e.modified = true;
    return 0;
}

int backward_word(Shell& e) {
    e.word_left();
    return 0;
}

int beginning_of_line(Shell& e) {
    e.to_start();
    return 0;
}

int bye(Shell&) {
    return EDIT_EOF;
}

int clear_screen(Shell& e) {
    e.repaint();
    return 0;
}

int delete_char(Shell& e) {
    e.delete_at_cursor();
    return 0;
}

int delete_char_or_list(Shell& e) {
    if (e.pos() < e.len()) {
        e.modified = true;
        e.delete_at_cursor();
        return 0;
    }
    if (e.len() == 0) return shell_options.ctrl_d_eof ? EDIT_EOF : 0;
    e.list_candidates();
    return 0;
}

int end_of_line(Shell& e) {
    e.to_end();
    return 0;
}

int flip_overwrite(Shell& e) {
    e.overwrite = !e.overwrite;
    if (shell_options.vio) vio_set_cur_type(e.overwrite ? -50 : 0, -100, 0, 0);
    return 0;
}

int forward_char(Shell& e) {
    e.char_right();
    return 0;
}

int forward_word(Shell& e) {
    e.word_right();
    return 0;
}

int keyname(Shell& e) {
    int k = e.read_key();
    if (k < 0) return EDIT_EOF;
    if (const KeyName* name = key_by_code(k)) e.insert_text(name->name);
    return 0;
}

int kill_line(Shell& e) {
    if (e.pos() >= e.len()) return 0;
    copy_to_clipboard(e, e.pos(), e.len() - e.pos());
    e.truncate_at_cursor();
    e.modified = true;
    return 0;
}

int kill_top_of_line(Shell& e) {
    if (e.pos() == 0) return 0;
    e.erase_before_cursor();
    e.modified = true;
    return 0;
}

int kill_whole_line(Shell& e) {
    e.clear_line();
    e.modified = false;
    e.history_cursor = nullptr;
    return 0;
}

int mark(Shell& e) {
    e.set_mark();
    return 0;
}

int quoted_insert(Shell& e) {
    int k = e.read_key();
    if (k < 0) return EDIT_EOF;
    e.insert_quoted(k);
    return 0;
}

int self_insert(Shell& e) {
    if (!((e.key >= 0x20 && e.key <= 0xFF) || e.key >= KEY_DOUBLE_BYTE)) return 0;
    if (e.overwrite) e.delete_at_cursor();
    e.insert_key(e.key);
    e.char_right();
    e.modified = true;
    return 0;
}

int abort_line(Shell&) {
    return EDIT_ABORT;
}

int swapchars(Shell& e) {
    e.transpose();
    return 0;
}

} // namespace ed
} // namespace vosku
