// The binding objects, the 512-slot binding table, the menu-key table, hotkeys and the listing.
#include "editor/bindings.h"

#include "base/options.h"
#include "base/text.h"
#include "editor/keys.h"
#include "editor/shell.h"
#include "exec/executor.h"
#include "platform/keyboard.h"
#include "platform/state_registry.h"
#include "shellstate/recall_list.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace vosku {
namespace {

// The binding table of the process, as the design keeps it (the keys of every editor). Never
// destroyed: the process's end frees the slots without a destructor for each.
struct Bindings {
    std::unique_ptr<BindCommand0> slots[BINDING_SLOTS];
    // Every slot bound to plain self-insertion shares this one object, so installing a keyset
    // does not allocate 512 objects: an empty slot stands for it.
    SelfInsert self_insert;
    int menu_keys[BINDING_SLOTS] = {};
    bool menu_keys_filled = false;
    // A keyset installed but not yet written into the slots: that is done at the first use of
    // the table, so that a shell that reads no key (a script, a -c line) never builds it.
    void (*pending)() = nullptr;
};
Lasting<Bindings> bindings;

void reset_bindings() {
    clear_bindings();
    bindings->menu_keys_filled = false;
}

const StateRecord bindings_record("editor/bindings", StateScope::program, reset_bindings);

void take_pending() {
    if (void (*install)() = bindings->pending) {
        bindings->pending = nullptr;
        install();
    }
}

void fill_menu_keys() {
    if (bindings->menu_keys_filled) return;
    bindings->menu_keys_filled = true;
    int* menu_keys = bindings->menu_keys;
    for (int code = 0; code < BINDING_SLOTS; ++code)
        menu_keys[code] = MENU_DEFAULT;
    for (int code : {0x07, 0x1B, 0x14B})
        menu_keys[code] = MENU_CANCEL;
    for (int code : {0x148, 0x10E})
        menu_keys[code] = MENU_PREVIOUS;
    for (int code : {0x150, 0x194, 0x11C, 0x09})
        menu_keys[code] = MENU_NEXT;
    for (int code : {0x14D, 0x0D, 0x0A})
        menu_keys[code] = MENU_FIX;
}

struct MenuActionName {
    const char* name;
    int action;
};

constexpr MenuActionName menu_action_names[] = {
    {"complete_cancel", MENU_CANCEL}, {"complete_default", MENU_DEFAULT},
    {"complete_fix", MENU_FIX},       {"complete_next", MENU_NEXT},
    {"complete_prev", MENU_PREVIOUS},
};

} // namespace

int BindCommand::invoke(Shell& editor) {
    return command(editor);
}

void BindCommand::describe(std::FILE* out) const {
    std::fprintf(out, "%-8s : %s", label, key_label);
    if (keyset) std::fprintf(out, "(%s)", keyset);
    std::fputc('\n', out);
}

int SelfInsert::invoke(Shell& editor) {
    return ed::self_insert(editor);
}

EditorCommand SelfInsert::target() const {
    return ed::self_insert;
}

int HotkeyCommand::invoke(Shell& editor) {
    return run_hotkey(editor, command_line.c_str());
}

void HotkeyCommand::describe(std::FILE* out) const {
    std::fprintf(out, "%-8s : hotkey to call \"%s\".\n", key_label, command_line.c_str());
}

BindCommand0& binding_of(int code) {
    take_pending();
    BindCommand0* binding = bindings->slots[code & (BINDING_SLOTS - 1)].get();
    return binding != nullptr ? *binding : bindings->self_insert;
}

void set_binding(int code, std::unique_ptr<BindCommand0> binding) {
    take_pending();
    bindings->slots[code & (BINDING_SLOTS - 1)] = std::move(binding);
}

void install_bindings_later(void (*install)()) {
    bindings->pending = install;
}

void clear_bindings() {
    bindings->pending = nullptr;
    for (std::unique_ptr<BindCommand0>& slot : bindings->slots)
        slot.reset();
}

int bind_function(const char* key_name, const char* function_name) {
    const KeyName* key = key_by_name(key_name);
    if (key == nullptr) return 1;
    const FunctionName* function = function_by_name(function_name);
    if (function == nullptr) return 2;
    set_binding(key->code, std::make_unique<BindCommand>(function->name, key->name, nullptr,
                                                         function->command));
    return 0;
}

int menu_action(int code) {
    if (code < 0 || code >= BINDING_SLOTS) return MENU_DEFAULT;
    fill_menu_keys();
    return bindings->menu_keys[code];
}

int bind_menu_key(const char* key_name, const char* action_name) {
    const KeyName* key = key_by_name(key_name);
    if (key == nullptr) return 1;
    auto it = std::lower_bound(
        std::begin(menu_action_names), std::end(menu_action_names), action_name,
        [](const MenuActionName& m, const char* n) { return compare_ascii_nocase(m.name, n) < 0; });
    if (it == std::end(menu_action_names) || compare_ascii_nocase(it->name, action_name) != 0)
        return 2;
    fill_menu_keys();
    bindings->menu_keys[key->code] = it->action;
    return 0;
}

int set_hotkey(const char* key_name, const char* command_line) {
    const KeyName* key = key_by_name(key_name);
    if (key == nullptr) return 1;
    set_binding(key->code, std::make_unique<HotkeyCommand>(key->name, command_line));
    return 0;
}

int run_hotkey(Shell& editor, const char* command_line) {
    editor.clear_line();
    editor.modified = false;
    editor.history_cursor = nullptr;
    std::fputc('\n', stdout);
    kbd_restore_mode(); // the command runs with the terminal in its own mode
    // The command may rebind this very key, destroying the text: run a copy.
    const std::string copy = command_line;
    // Running a line replaces the newest recall entry with it (that is how a typed line gets its
    // substituted form); a hotkey's line was never added, so the entry it replaced comes back.
    const RecallNode* newest = recall_list().newest();
    std::string displaced = newest ? newest->text : "";
    const long replaced = recall_list().replaced();
    int status = run_line(editor.session, stdin, copy.c_str());
    const RecallNode* now_newest = recall_list().newest();
    if (newest && now_newest && recall_list().replaced() != replaced && now_newest->text == copy)
        recall_list().replace_newest(displaced.c_str());
    // exit from a hotkey ends the session as a typed exit does (the loop then runs at_exit).
    if (status == status_exit) return -1;
    if (shell_options.cmdlike_crlf) std::fputc('\n', editor.out);
    std::fputs(editor.prompt, editor.out);
    editor.locate();
    editor.redraw_tail(0);
    return 0;
}

void list_bindings(std::FILE* out) {
    for (int code = 0; code < BINDING_SLOTS; ++code)
        binding_of(code).describe(out);
}

} // namespace vosku
