// The keysets: the default layer, the layers vosku, tcsh and ws, and the table bind uses.
#include "editor/keysets.h"

#include "base/text.h"
#include "editor/bindings.h"
#include "editor/functions.h"
#include "editor/keys.h"

#include <iterator>

namespace vosku {
namespace {

// One row of a layer: the key, its command, and the texts the listing shows: the key's name in the
// key-name table and the function the key runs (by a name bindkey takes, but for abort and
// swapchars, which no name reaches), so that each listed pair says what pressing the key does.
struct KeysetRow {
    int code;
    EditorCommand command;
    const char* key_label;
    const char* description;
};

constexpr KeysetRow default_rows[] = {
    {0x08, ed::backward_delete_char, "CTRL_H", "backward_delete_char"},
    {0x148, ed::vz_prev_history, "UP", "vz_prev_history"},
    {0x150, ed::vz_next_history, "DOWN", "vz_next_history"},
    {0x14D, ed::forward_char, "RIGHT", "forward_char"},
    {0x14B, ed::backward_char, "LEFT", "backward_char"},
    {0x153, ed::delete_char, "DEL", "delete_char"},
    {0x152, ed::flip_overwrite, "INS", "flip_overwrite"},
    {0x16B, ed::bye, "ALT_F4", "bye"},
    {0x09, ed::complete, "TAB", "complete"},
    {0x194, ed::complete2, "CTRL_TAB", "complete2"},
    {0x11C, ed::complete2, "ALT_RETURN", "complete2"},
    {0x0D, ed::accept_line, "ENTER", "newline"},
    {0x0C, ed::clear_screen, "CTRL_L", "clear_screen"},
    {0x147, ed::beginning_of_line, "HOME", "beginning_of_line"},
    {0x14F, ed::end_of_line, "END", "end_of_line"},
    {0x15, ed::kill_whole_line, "CTRL_U", "kill_whole_line"},
    {0x1B, ed::kill_whole_line, "ESCAPE", "kill_whole_line"},
    {0x03, ed::abort_line, "CTRL_C", "abort"},
    {0x13B, ed::complete_to_fullpath, "F1", "complete_to_fullpath"},
    {0x13C, ed::complete_to_url, "F2", "complete_to_url"},
    {0x16, ed::quoted_insert, "CTRL_V", "quoted_insert"},
    {0x192, ed::copy, "CTRL_INS", "copy"},
    {0x104, ed::paste, "SHIFT_INS", "paste"},
    {0x193, ed::cut, "CTRL_DEL", "cut"},
    {0x12D, ed::cut, "ALT_X", "cut"},
    {0x12E, ed::copy, "ALT_C", "copy"},
    {0x12F, ed::paste, "ALT_V", "paste"},
    {0x131, ed::keyname, "ALT_N", "keyname"},
    {0x115, ed::paste_test, "ALT_Y", "paste_test"},
};
static_assert(std::size(default_rows) == 29, "the default layer has 29 rows");

// The layers vosku and tcsh differ in their first two rows (history recall on Ctrl-P and Ctrl-N);
// the other 15 rows are the same.
constexpr KeysetRow vosku_head[] = {
    {0x10, ed::vz_prev_history, "CTRL_P", "vz_prev_history"},
    {0x0E, ed::vz_next_history, "CTRL_N", "vz_next_history"},
};
constexpr KeysetRow tcsh_head[] = {
    {0x10, ed::previous_history, "CTRL_P", "previous_history"},
    {0x0E, ed::next_history, "CTRL_N", "next_history"},
};
constexpr KeysetRow shared_tail[] = {
    {0x06, ed::forward_char, "CTRL_F", "forward_char"},
    {0x02, ed::backward_char, "CTRL_B", "backward_char"},
    {0x04, ed::delete_char_or_list, "CTRL_D", "delete_char_or_list"},
    {0x0B, ed::kill_line, "CTRL_K", "kill_line"},
    {0x01, ed::beginning_of_line, "CTRL_A", "beginning_of_line"},
    {0x121, ed::forward_word, "ALT_F", "forward_word"},
    {0x130, ed::backward_word, "ALT_B", "backward_word"},
    {0x05, ed::end_of_line, "CTRL_E", "end_of_line"},
    {0x13, ed::i_search, "CTRL_S", "i_search"},
    {0x12, ed::rev_i_search, "CTRL_R", "rev_i_search"},
    {0x14, ed::swapchars, "CTRL_T", "swapchars"},
    {0x19, ed::paste, "CTRL_Y", "paste"},
    {0x111, ed::copy, "ALT_W", "copy"},
    {0x102, ed::mark, "CTRL_SPACE", "mark"},
    {0x17, ed::cut, "CTRL_W", "cut"},
};
static_assert(std::size(vosku_head) + std::size(shared_tail) == 17, "the layer vosku has 17 rows");
static_assert(std::size(tcsh_head) + std::size(shared_tail) == 17, "the layer tcsh has 17 rows");

constexpr KeysetRow ws_rows[] = {
    {0x05, ed::vz_prev_history, "CTRL_E", "vz_prev_history (vz)"},
    {0x18, ed::vz_next_history, "CTRL_X", "vz_next_history (vz)"},
    {0x04, ed::forward_char, "CTRL_D", "forward_char (vz)"},
    {0x13, ed::backward_char, "CTRL_S", "backward_char (vz)"},
    {0x07, ed::delete_char, "CTRL_G", "delete_char (vz)"},
    {0x01, ed::backward_word, "CTRL_A", "backward_word (vz)"},
    {0x06, ed::forward_word, "CTRL_F", "forward_word (vz)"},
    {0x10, ed::paste, "CTRL_P", "paste (vz)"},
    {0x02, ed::mark, "CTRL_B", "mark (vz)"},
    {0x19, ed::cut, "CTRL_Y", "cut (vz)"},
    {0x0A, ed::paste, "CTRL_J", "paste (vz)"},
};
static_assert(std::size(ws_rows) == 11, "the layer ws has 11 rows");

template <std::size_t N> void install_rows(const KeysetRow (&rows)[N], const char* keyset) {
    for (const KeysetRow& row : rows)
        set_binding(row.code, std::make_unique<BindCommand>(row.description, row.key_label, keyset,
                                                            row.command));
}

void install_default_layer() {
    clear_bindings();
    install_rows(default_rows, "default");
}

void install_vosku() {
    install_default_layer();
    install_rows(vosku_head, "vosku");
    install_rows(shared_tail, "vosku");
}

void install_tcsh() {
    install_default_layer();
    install_rows(tcsh_head, "tcsh");
    install_rows(shared_tail, "tcsh");
}

void install_ws() {
    install_default_layer();
    install_rows(ws_rows, "ws");
}

constexpr Keyset keyset_table[] = {
    {"vosku", install_vosku, "like tcsh but ^P,^N like Vz."},
    {"emacs", install_tcsh, "key-bindings like emacs"},
    {"tcsh", install_tcsh, "same as emacs"},
    {"ws", install_ws, "key-bindings like wordstar"},
    {"vz", install_ws, "same as ws"},
};

} // namespace

std::span<const Keyset> keysets() {
    return keyset_table;
}

const Keyset* find_keyset(const char* name) {
    for (const Keyset& k : keyset_table)
        if (compare_ascii_nocase(name, k.name) == 0) return &k;
    return nullptr;
}

bool install_keyset(const char* name) {
    const Keyset* k = find_keyset(name);
    if (k == nullptr) return false;
    // Each keyset begins by clearing the table, so it can as well be written at its first use.
    install_bindings_later(k->install);
    return true;
}

} // namespace vosku
