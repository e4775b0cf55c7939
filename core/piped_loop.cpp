// The piped loop.
#include "core/piped_loop.h"

#include <cstdio>
#include <cstring>

#include "base/options.h"
#include "base/script_lines.h"
#include "editor/prompt.h"
#include "exec/executor.h"
#include "session/local_variables.h"

namespace vosku {

void expand_current_prompt(PromptResult& result) {
    const char* prompt = get_variable("VOSKUPROMPT");
    if (prompt == nullptr) prompt = get_variable("PROMPT");
    if (prompt == nullptr) prompt = "$p$g";
    expand_prompt(result, prompt);
}

int piped_loop() {
    char line[1024];
    PromptResult prompt;
    ScriptLines lines(stdin, "vosku");
    for (;;) {
        if (option_prompt_even_piped) {
            expand_current_prompt(prompt);
            if (prompt.text) std::fputs(prompt.text.get(), stdout);
            std::fflush(stdout);
        }
        std::memset(line, 0, sizeof line);
        if (!read_script_line(line, sizeof line, stdin)) break;
        if (run_line(stdin, line) == status_exit) break;
    }
    return 0;
}

} // namespace vosku
