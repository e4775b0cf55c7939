// The key-binding built-ins bindkey, bind and hotkey.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in bind: lists the keysets, or installs the one named.
int cmd_bind(Session& session, std::FILE* source, ArgList& args);
// The built-in bindkey: lists the bindings, or binds a key to an editor function or a
// menu-completion action.
int cmd_bindkey(Session& session, std::FILE* source, ArgList& args);
// The built-in hotkey: binds a key to a command line.
int cmd_hotkey(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
