// The piped loop: lines read from standard input when it is not a terminal.
#pragma once

namespace vosku {

struct Session;

// Reads standard input line by line (1024-byte lines, "^" continuation) and runs each line of
// `session`, showing the prompt (VOSKUPROMPT, else PROMPT, else "$p$g") first when
// `prompt_even_piped` is on; ends at end of input or `exit`. Returns the number of `exit` (0
// without one), or 0 at the end of input. The end-of-session action is not run here.
int piped_loop(Session& session);

} // namespace vosku
