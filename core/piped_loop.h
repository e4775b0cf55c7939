// The piped loop: lines read from standard input when it is not a terminal.
#pragma once

#include "editor/prompt.h"

namespace vosku {

// Expands the prompt template (VOSKUPROMPT, else PROMPT, else "$p$g") into `result`.
void expand_current_prompt(PromptResult& result, PromptOptions options);

// Reads standard input line by line (1024-byte lines, "^" continuation) and runs each line,
// showing the prompt first when `prompt_even_piped` is on; ends at end of input or `exit`.
// Returns 0. The end-of-session action is not run here.
int piped_loop();

} // namespace vosku
