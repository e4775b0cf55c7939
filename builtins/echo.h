// The built-ins echo and lecho.
#pragma once

#include <cstdio>

namespace vosku {

class ArgList;
struct Session;

// Writes the text [p, end) with echo's rules (caret escapes, quotes, the walk ending at a
// redirection) to `out`, without the final line end. False when "^c" asked for no line end.
bool echo_text(std::FILE* out, const char* p, const char* end);

// The built-in echo.
int cmd_echo(Session& session, std::FILE* source, ArgList& args);
// The built-in lecho: shows how the statement was split into words.
int cmd_lecho(Session& session, std::FILE* source, ArgList& args);

} // namespace vosku
