// The option built-in over the options table.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// The built-in option: lists the options, or switches the named ones.
int cmd_option(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
