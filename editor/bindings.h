// Key bindings: the binding objects, the 512-slot binding table, the menu-key table, hotkeys and
// the binding listing.
#pragma once

#include "editor/functions.h"

#include <cstdio>
#include <memory>
#include <string>

namespace vosku {

class Shell;

// What a key does in the editor.
class BindCommand0 {
public:
    virtual int invoke(Shell& editor) = 0;           // runs the key; a result code
    virtual void describe(std::FILE* out) const = 0; // its line of the listing, if any
    virtual ~BindCommand0() = default;
    virtual EditorCommand target() const = 0; // the editor command run, or nullptr
};

// A key bound to an editor command. The texts are static.
class BindCommand : public BindCommand0 {
public:
    BindCommand(const char* label, const char* key_label, const char* keyset, EditorCommand command)
        : label(label), key_label(key_label), keyset(keyset), command(command) {}
    int invoke(Shell& editor) override;
    // "%-8s : %s" with label and key_label, "(%s)" with keyset when set, a line feed.
    void describe(std::FILE* out) const override;
    EditorCommand target() const override { return command; }

    const char* label;
    const char* key_label;
    const char* keyset; // nullptr for a bindkey binding
    EditorCommand command;
};

// A key that inserts itself. Not listed.
class SelfInsert : public BindCommand0 {
public:
    int invoke(Shell& editor) override;
    void describe(std::FILE*) const override {}
    EditorCommand target() const override;
};

// A key that runs a command line.
class HotkeyCommand : public BindCommand0 {
public:
    HotkeyCommand(const char* key_label, const char* command_line) // copies command_line
        : key_label(key_label), command_line(command_line) {}
    int invoke(Shell& editor) override;
    // "%-8s : hotkey to call \"%s\".\n"
    void describe(std::FILE* out) const override;
    EditorCommand target() const override { return nullptr; }

    const char* key_label;
    std::string command_line;
    int flag = 0; // stored, never used
};

constexpr int BINDING_SLOTS = 512;

// The binding of a key code below 0x200. The table is filled by the first keyset installation.
BindCommand0& binding_of(int code);

// Replaces the binding of code (below 0x200) with binding (null: SelfInsert), destroying the old
// object.
void set_binding(int code, std::unique_ptr<BindCommand0> binding);

// Destroys every binding and binds every slot to SelfInsert (a keyset installed later is
// dropped too).
void clear_bindings();

// `install` fills the table (from clear_bindings on) when it is first used: the binding of a
// key asked, a binding set, the listing. A later call, or clear_bindings, replaces it.
void install_bindings_later(void (*install)());

// 0 bound, 1 no such key name, 2 no such function name. The binding is listed with the names
// as spelled in the tables and no keyset.
[[nodiscard]] int bind_function(const char* key_name, const char* function_name);

// Menu-completion actions of keys.
constexpr int MENU_CANCEL = 0;
constexpr int MENU_PREVIOUS = 1;
constexpr int MENU_NEXT = 2;
constexpr int MENU_FIX = 3;
constexpr int MENU_DEFAULT = 4;

// The menu action of a key code (MENU_DEFAULT for codes of 0x200 and above).
int menu_action(int code);

// 0 bound, 1 no such key name, 2 no such action name (complete_cancel, complete_prev,
// complete_next, complete_fix, complete_default).
[[nodiscard]] int bind_menu_key(const char* key_name, const char* action_name);

// 0 bound, 1 no such key name. The binding keeps its own copy of command_line.
[[nodiscard]] int set_hotkey(const char* key_name, const char* command_line);

// Runs command_line as if typed, on a fresh line, then shows the prompt again; returns 0, or -1
// (end of input) when the command was exit.
int run_hotkey(Shell& editor, const char* command_line);

// The listing line of every binding, in order of key code.
void list_bindings(std::FILE* out);

} // namespace vosku
