// The piped loop.
#include "core/piped_loop.h"

#include <cstdio>
#include <cstring>

#include "base/options.h"
#include "base/script_lines.h"
#include "editor/prompt.h"
#include "exec/executor.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "session/local_variables.h"

namespace vosku {

void expand_current_prompt(PromptResult& result, PromptOptions options) {
    // The template is looked up again only after one of its two variables may have changed:
    // until then the text found stays where it is.
    static const char* prompt = nullptr;
    static bool known = false;
    static unsigned long any_change_seen = 0;
    static unsigned long changes_seen = 0;
    const unsigned long any_change =
        watched_local_variables_generation() + environment_generation();
    if (known && any_change == any_change_seen) {
        expand_prompt(result, prompt, options);
        return;
    }
    any_change_seen = any_change;
    const unsigned long changes =
        local_variable_generation("VOSKUPROMPT") + local_variable_generation("PROMPT") +
        variable_generation("VOSKUPROMPT") + variable_generation("PROMPT");
    if (!known || changes_seen != changes) {
        prompt = get_variable("VOSKUPROMPT");
        if (prompt == nullptr) prompt = get_variable("PROMPT");
        if (prompt == nullptr) prompt = "$p$g";
        changes_seen = changes;
        known = true;
    }
    expand_prompt(result, prompt, options);
}

int piped_loop() {
    char line[1024];
    PromptResult prompt;
    ScriptLines lines(stdin, "vosku");
    // Standard output stays where it is for the whole session. The prompt of a line read from a
    // pipe or a file shows the directory as it was found while the directory stays the same,
    // and goes out with the output after it unless a terminal shows it; anything that starts a
    // program or writes an error flushes it first.
    const bool terminal = sys_isatty(stdout);
    const PromptOptions options{.on_terminal = terminal, .keep_directory = true};
    for (;;) {
        if (option_prompt_even_piped) {
            expand_current_prompt(prompt, options);
            if (prompt.text) std::fputs(prompt.text.get(), stdout);
            if (terminal) std::fflush(stdout);
        }
        std::memset(line, 0, sizeof line);
        if (!read_script_line(line, sizeof line, stdin)) break;
        if (run_line(stdin, line) == status_exit) break;
    }
    return 0;
}

} // namespace vosku
