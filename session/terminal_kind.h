// What the user's terminal and settings allow the shell to write: escape sequences at all
// (TERM), and colours (NO_COLOR). Both are looked up as every variable is (a local variable
// first).
#pragma once

namespace vosku {

class LocalVariables;

// True when TERM is unset, empty, "dumb", "emacs" or "cons25": a terminal (an editor's shell
// buffer, a log, a console) that shows the bytes it gets and answers no queries, so the shell
// writes no clearing, cursor movement, title bar or query sequences to it.
bool plain_terminal(const LocalVariables& variables);

// True when NO_COLOR is set and not empty: no colour unless a command's own option asks for it.
bool colour_refused(const LocalVariables& variables);

} // namespace vosku
