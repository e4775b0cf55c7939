// The handlers of the 36 built-in commands, each defined in the file of the family that owns it.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;

// A built-in runs in the shell: the command source it may read further lines from, and the parsed
// statement. Returns its status, or -32768 (exit), -32767 (run the line with CMD.EXE as well),
// -32766 (interrupted).
using BuiltinHandler = int (*)(std::FILE* source, ArgList& args);

int cmd_alias(std::FILE* source, ArgList& args);   // shellstate/aliases
int cmd_unalias(std::FILE* source, ArgList& args); // shellstate/aliases
int cmd_cache(std::FILE* source, ArgList& args);   // shellstate/command_search
int cmd_rehash(std::FILE* source, ArgList& args);  // shellstate/command_search
int cmd_history(std::FILE* source, ArgList& args); // shellstate/history
int cmd_let(std::FILE* source, ArgList& args);     // shellstate/variables

int cmd_bind(std::FILE* source, ArgList& args);    // builtins/bindings (key-binding commands)
int cmd_bindkey(std::FILE* source, ArgList& args); // builtins/bindings
int cmd_hotkey(std::FILE* source, ArgList& args);  // builtins/bindings

int cmd_source(std::FILE* source, ArgList& args); // editor/source (also `call`)

int cmd_cd(std::FILE* source, ArgList& args);    // builtins/dir_commands (cd, cds, chdir)
int cmd_dirs(std::FILE* source, ArgList& args);  // builtins/dir_commands
int cmd_pwd(std::FILE* source, ArgList& args);   // builtins/dir_commands
int cmd_pushd(std::FILE* source, ArgList& args); // builtins/dir_commands
int cmd_popd(std::FILE* source, ArgList& args);  // builtins/dir_commands

int cmd_foreach(std::FILE* source, ArgList& args); // builtins/foreach

int cmd_ls(std::FILE* source, ArgList& args); // builtins/ls

int cmd_echo(std::FILE* source, ArgList& args);  // builtins/echo
int cmd_lecho(std::FILE* source, ArgList& args); // builtins/echo
int cmd_chcp(std::FILE* source, ArgList& args);  // builtins/misc ...
int cmd_exec(std::FILE* source, ArgList& args);
int cmd_mode(std::FILE* source, ArgList& args);
int cmd_mkdir(std::FILE* source, ArgList& args); // also `md`
int cmd_rmdir(std::FILE* source, ArgList& args); // also `rd`
int cmd_open(std::FILE* source, ArgList& args);
int cmd_set(std::FILE* source, ArgList& args);
int cmd_which(std::FILE* source, ArgList& args);

int cmd_option(std::FILE* source, ArgList& args); // exec (the options table's command)
int cmd_exit(std::FILE* source, ArgList& args);   // exec/dispatch
int cmd_rem(std::FILE* source, ArgList& args);    // exec/dispatch
int cmd_ver(std::FILE* source, ArgList& args);    // core

} // namespace vosku
