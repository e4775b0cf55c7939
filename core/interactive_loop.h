// The interactive loop: prompt, read a line with the editor, run it, until exit or end of input.
#pragma once

namespace vosku {

struct Session;

// Runs `session` at the terminal (standard input is one). Returns the program's status: 0 when
// the loop ends by exit or end of input (after at_exit), -1 when the editor cannot be created.
int interactive_loop(Session& session);

} // namespace vosku
