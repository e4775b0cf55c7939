// The 39 built-in commands: each row is a name, its handler, and the file that defines it.
//
// To add a built-in: write its handler in the file of its family (declared in that file's
// header), put its row where listed_order names it, and raise the count below. The table sits
// at the top of the built-ins, so a handler may live in builtins/ or in any folder below it.
#include "builtins/builtin_table.h"

#include <iterator>
#include <string_view>

#include "base/builtin_summaries.h"
#include "builtins/bindings.h"
#include "builtins/chcp.h"
#include "builtins/dir_commands.h"
#include "builtins/echo.h"
#include "builtins/exec.h"
#include "builtins/foreach.h"
#include "builtins/job_commands.h"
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

namespace {

// A row: the handler is taken by reference, so no row can be without one.
constexpr Command row(const char* name,
                      int (&handler)(Session& session, std::FILE* source, ArgList& args)) {
    return Command{name, handler};
}

constexpr Command rows[] = {
    row("alias", cmd_alias),     // shellstate/aliases.cpp
    row("cache", cmd_cache),     // shellstate/command_search.cpp
    row("chcp", cmd_chcp),       // builtins/chcp.cpp
    row("bind", cmd_bind),       // builtins/bindings.cpp
    row("bindkey", cmd_bindkey), // builtins/bindings.cpp
    row("bg", cmd_bg),           // builtins/job_commands.cpp
    row("call", cmd_source),     // editor/source.cpp
    row("cd", cmd_cd),           // builtins/dir_commands.cpp
    row("cds", cmd_cd),          // builtins/dir_commands.cpp
    row("chdir", cmd_cd),        // builtins/dir_commands.cpp
    row("dirs", cmd_dirs),       // builtins/dir_commands.cpp
    row("echo", cmd_echo),       // builtins/echo.cpp
    row("exec", cmd_exec),       // builtins/exec.cpp
    row("exit", cmd_exit),       // exec/dispatch.cpp
    row("fg", cmd_fg),           // builtins/job_commands.cpp
    row("foreach", cmd_foreach), // builtins/foreach.cpp
    row("history", cmd_history), // shellstate/history.cpp
    row("hotkey", cmd_hotkey),   // builtins/bindings.cpp
    row("jobs", cmd_jobs),       // builtins/job_commands.cpp
    row("lecho", cmd_lecho),     // builtins/echo.cpp
    row("let", cmd_let),         // shellstate/variables.cpp
    row("ls", cmd_ls),           // builtins/ls.cpp
    row("md", cmd_mkdir),        // builtins/mkdir.cpp
    row("mode", cmd_mode),       // builtins/mode.cpp
    row("mkdir", cmd_mkdir),     // builtins/mkdir.cpp
    row("open", cmd_open),       // builtins/open.cpp
    row("option", cmd_option),   // exec/option_command.cpp
    row("pwd", cmd_pwd),         // builtins/dir_commands.cpp
    row("popd", cmd_popd),       // builtins/dir_commands.cpp
    row("pushd", cmd_pushd),     // builtins/dir_commands.cpp
    row("rem", cmd_rem),         // exec/dispatch.cpp
    row("rd", cmd_rmdir),        // builtins/mkdir.cpp
    row("rehash", cmd_rehash),   // shellstate/command_search.cpp
    row("rmdir", cmd_rmdir),     // builtins/mkdir.cpp
    row("set", cmd_set),         // builtins/set.cpp
    row("source", cmd_source),   // editor/source.cpp
    row("unalias", cmd_unalias), // shellstate/aliases.cpp
    row("ver", cmd_ver),         // builtins/ver.cpp
    row("which", cmd_which),     // builtins/which.cpp
};

// The listing order of the names, which the rows keep (it is not alphabetical).
constexpr std::string_view listed_order =
    "alias cache chcp bind bindkey bg call cd cds chdir dirs echo exec exit fg foreach history "
    "hotkey jobs lecho let ls md mode mkdir open option pwd popd pushd rem rd rehash rmdir set "
    "source unalias ver which";

// True when the rows name exactly the words of listed_order, in its order, each in lower-case
// ASCII letters.
constexpr bool rows_follow_listed_order() {
    std::size_t at = 0;
    for (const Command& entry : rows) {
        std::string_view name = entry.name;
        if (name.empty()) return false;
        for (char c : name)
            if (c < 'a' || c > 'z') return false;
        if (listed_order.substr(at, name.size()) != name) return false;
        at += name.size();
        if (at < listed_order.size() && listed_order[at++] != ' ') return false;
    }
    return at == listed_order.size();
}

static_assert(std::size(rows) == 39,
              "the shell has 39 built-ins: a row added or removed must also change this count and "
              "listed_order");
static_assert(rows_follow_listed_order(),
              "the rows must follow listed_order name by name, in lower case: put a new row "
              "where listed_order names it");

// True when the summaries cmd.exe's HELP shows name the rows, in their order.
constexpr bool summaries_follow_rows() {
    if (std::size(rows) != builtin_summaries.size()) return false;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (builtin_summaries[i].name != std::string_view(rows[i].name)) return false;
    return true;
}
static_assert(summaries_follow_rows(),
              "every row needs its line in base/builtin_summaries.h, in the same order");

} // namespace

std::span<const Command> builtin_commands() {
    return rows;
}

} // namespace vosku
