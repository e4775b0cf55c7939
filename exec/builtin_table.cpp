// The 36 built-in commands in their listed order, each with the file that defines its handler,
// and the hash table they are looked up in.
#include "exec/builtin_table.h"

#include <cstring>

#include "base/hash.h"
#include "base/options.h"
#include "builtins/bindings.h"
#include "builtins/chcp.h"
#include "builtins/dir_commands.h"
#include "builtins/echo.h"
#include "builtins/exec.h"
#include "builtins/foreach.h"
#include "builtins/ls.h"
#include "builtins/mkdir.h"
#include "builtins/mode.h"
#include "builtins/open.h"
#include "builtins/set.h"
#include "builtins/ver.h"
#include "builtins/which.h"
#include "editor/source.h"
#include "exec/dispatch.h"
#include "exec/option_command.h"
#include "shellstate/aliases.h"
#include "shellstate/command_search.h"
#include "shellstate/history.h"
#include "shellstate/variables.h"

namespace vosku {

const Command builtin_commands[builtin_count] = {
    {"alias", cmd_alias},     // shellstate/aliases.cpp
    {"cache", cmd_cache},     // shellstate/command_search.cpp
    {"chcp", cmd_chcp},       // builtins/chcp.cpp
    {"bind", cmd_bind},       // builtins/bindings.cpp
    {"bindkey", cmd_bindkey}, // builtins/bindings.cpp
    {"call", cmd_source},     // editor/source.cpp
    {"cd", cmd_cd},           // builtins/dir_commands.cpp
    {"cds", cmd_cd},          // builtins/dir_commands.cpp
    {"chdir", cmd_cd},        // builtins/dir_commands.cpp
    {"dirs", cmd_dirs},       // builtins/dir_commands.cpp
    {"echo", cmd_echo},       // builtins/echo.cpp
    {"exec", cmd_exec},       // builtins/exec.cpp
    {"exit", cmd_exit},       // exec/dispatch.cpp
    {"foreach", cmd_foreach}, // builtins/foreach.cpp
    {"history", cmd_history}, // shellstate/history.cpp
    {"hotkey", cmd_hotkey},   // builtins/bindings.cpp
    {"lecho", cmd_lecho},     // builtins/echo.cpp
    {"let", cmd_let},         // shellstate/variables.cpp
    {"ls", cmd_ls},           // builtins/ls.cpp
    {"md", cmd_mkdir},        // builtins/mkdir.cpp
    {"mode", cmd_mode},       // builtins/mode.cpp
    {"mkdir", cmd_mkdir},     // builtins/mkdir.cpp
    {"open", cmd_open},       // builtins/open.cpp
    {"option", cmd_option},   // exec/option_command.cpp
    {"pwd", cmd_pwd},         // builtins/dir_commands.cpp
    {"popd", cmd_popd},       // builtins/dir_commands.cpp
    {"pushd", cmd_pushd},     // builtins/dir_commands.cpp
    {"rem", cmd_rem},         // exec/dispatch.cpp
    {"rd", cmd_rmdir},        // builtins/mkdir.cpp
    {"rehash", cmd_rehash},   // shellstate/command_search.cpp
    {"rmdir", cmd_rmdir},     // builtins/mkdir.cpp
    {"set", cmd_set},         // builtins/set.cpp
    {"source", cmd_source},   // editor/source.cpp
    {"unalias", cmd_unalias}, // shellstate/aliases.cpp
    {"ver", cmd_ver},         // builtins/ver.cpp
    {"which", cmd_which},     // builtins/which.cpp
};

// The hash holds the static entries themselves: releasing one frees nothing.
void release_hash_value(Command*) {}

namespace {

Hash<Command> builtin_hash(512);
bool builtin_hash_filled = false;

} // namespace

void fill_builtin_table() {
    if (builtin_hash_filled) return;
    builtin_hash_filled = true;
    for (const Command& command : builtin_commands)
        builtin_hash.insert(command.name, const_cast<Command*>(&command));
}

namespace {

// The last short ASCII word looked up and its answer: a statement's command word is asked about
// by the rewriting pass and again by the statement loop. The table never changes once filled.
struct LastLookup {
    char word[16];
    int length = -1;
    bool ignore_case = false;
    const Command* command = nullptr;
};
LastLookup last_lookup;

bool is_short_ascii(TextSpan word) {
    if (word.length <= 0 || word.length >= static_cast<int>(sizeof last_lookup.word)) return false;
    for (int i = 0; i < word.length; ++i)
        if (static_cast<unsigned char>(word.text[i]) >= 0x80) return false;
    return true;
}

} // namespace

const Command* find_builtin(TextSpan word, bool ignore_case) {
    fill_builtin_table();
    // Only short ASCII words are stored, so equal bytes are such a word too.
    if (word.length == last_lookup.length && ignore_case == last_lookup.ignore_case) {
        int i = 0;
        while (i < word.length && word.text[i] == last_lookup.word[i])
            ++i;
        if (i == word.length) return last_lookup.command;
    }
    const Command* command = ignore_case ? builtin_hash.find_nocase(word) : builtin_hash.find(word);
    if (is_short_ascii(word)) {
        std::memcpy(last_lookup.word, word.text, static_cast<std::size_t>(word.length));
        last_lookup.length = word.length;
        last_lookup.ignore_case = ignore_case;
        last_lookup.command = command;
    }
    return command;
}

const Command* lookup_builtin(TextSpan word) {
    return find_builtin(word, option_ignore_cases != 0);
}

} // namespace vosku
