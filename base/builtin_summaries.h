// A line about each of the shell's built-in commands, in the order of the built-in table:
// cmd.exe's HELP shows them, the built-in table checks its rows against them, and the manual's
// test checks its entries against them.
#pragma once

#include <span>
#include <string_view>

namespace vosku {

struct BuiltinSummary {
    std::string_view name; // as the built-in table names it
    const char* summary;   // one sentence
};

inline constexpr BuiltinSummary builtin_summaries_table[] = {
    {"alias", "Defines, shows or lists aliases."},
    {"cache", "Lists the interpreters remembered for scripts."},
    {"chcp", "Shows the code page, or switches to a prepared one."},
    {"bind", "Installs a key set, or lists the key sets."},
    {"bindkey", "Binds a key to an editor function, or lists the bindings."},
    {"bg", "Continues a stopped job in the background."},
    {"call", "The same as source."},
    {"cd", "Changes the current drive and directory, or shows it."},
    {"cds", "The same as cd -s: looks for an abbreviated directory name."},
    {"chdir", "The same as cd."},
    {"dirs", "Lists the directory stack."},
    {"echo", "Writes the text and a line end."},
    {"exec", "Replaces the shell by the program."},
    {"exit", "Ends the shell, with the status given or 0."},
    {"fg", "Continues a job in the foreground and waits for it."},
    {"foreach", "Runs the lines up to \"end\" once for each word."},
    {"history", "Lists the last lines run, or writes them to a file."},
    {"hotkey", "Makes a key run a command line."},
    {"jobs", "Lists the jobs: running, stopped and done."},
    {"lecho", "Shows how the line was split into words."},
    {"let", "Sets, shows, removes or lists the shell's local variables."},
    {"ls", "Lists files in columns fitted to the screen, in colour."},
    {"md", "The same as mkdir."},
    {"mode", "Sets the screen size: mode co80,25."},
    {"mkdir", "Makes each directory."},
    {"open", "Opens files and folders with the desktop's programs."},
    {"option", "Switches shell options on or off, or lists them."},
    {"pwd", "Shows the current drive and directory."},
    {"popd", "Goes to the directory on top of the stack and removes it."},
    {"pushd", "Puts the current directory on the stack and changes to another."},
    {"rem", "A remark: does nothing."},
    {"rd", "The same as rmdir."},
    {"rehash", "Forgets the remembered interpreters and reads the command names again."},
    {"rmdir", "Removes each empty directory."},
    {"set", "Sets or removes an environment variable, or lists them."},
    {"source", "Runs a script in this shell, or loads a history or message file."},
    {"unalias", "Removes an alias."},
    {"ver", "Shows the shell's version, then the system's."},
    {"which", "Tells what each name is: an alias, a built-in or a program."},
};

inline constexpr std::span<const BuiltinSummary> builtin_summaries{builtin_summaries_table};

// The summary of the built-in `name` (ASCII letter case ignored), or null.
const BuiltinSummary* find_builtin_summary(std::string_view name);

} // namespace vosku
