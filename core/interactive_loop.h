// The interactive loop: prompt, read a line with the editor, run it, until exit or end of input.
#pragma once

namespace vosku {

struct Session;

// Runs `session` at the terminal (standard input is one). Returns the program's status: the
// number of `exit` (0 without one) or 0 at the end of input (after at_exit), -1 when the editor
// cannot be created.
int interactive_loop(Session& session);

} // namespace vosku
