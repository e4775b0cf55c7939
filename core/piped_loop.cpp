// The piped loop.
#include "core/piped_loop.h"

#include <cstdio>
#include <cstring>

#include "base/options.h"
#include "base/script_lines.h"
#include "editor/prompt.h"
#include "exec/executor.h"
#include "platform/console.h"
#include "statement/session.h"

namespace vosku {

int piped_loop(Session& session) {
    char line[1024];
    PromptResult prompt;
    ScriptLines lines(session.scripts, stdin, "vosku");
    // Standard output stays where it is for the whole session. The prompt of a line read from a
    // pipe or a file shows the directory as it was found while the directory stays the same,
    // and goes out with the output after it unless a terminal shows it; anything that starts a
    // program or writes an error flushes it first. The template is looked up again only after
    // one of its two variables may have changed (LocalVariables::kept).
    const bool terminal = sys_isatty(stdout);
    const PromptOptions options{.on_terminal = terminal, .keep_directory = true};
    for (;;) {
        if (shell_options.prompt_even_piped) {
            expand_prompt(session, prompt, prompt_template(session.variables), options);
            if (prompt.text) std::fputs(prompt.text.get(), stdout);
            if (terminal) std::fflush(stdout);
        }
        std::memset(line, 0, sizeof line);
        if (!read_script_line(session.scripts, line, sizeof line, stdin)) break;
        if (run_line(session, stdin, line) == status_exit) return session.exit_status;
    }
    return 0;
}

} // namespace vosku
