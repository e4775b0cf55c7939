// The prompt: "$" codes, the title bar and the drive status line on the first screen row.
#pragma once

#include "base/str_buffer.h"

#include <string>

namespace vosku {

class LocalVariables;
struct Session;

struct PromptResult {
    bool status_line = false; // a title bar or drive status line was drawn on the first row
    HeapString text;          // the expanded prompt; null when empty or when expansion failed
    // What the last expansion with keep_directory, not for a terminal, was made from, when it
    // showed nothing but fixed characters and the directory: the same template, directory and
    // code page give the same text again.
    std::string reused_template;
    std::string reused_directory;
    unsigned long reused_page = 0;
    bool reusable = false;
};

// The prompt template: VOSKUPROMPT, else PROMPT, else "$p$g", as `variables` keep them.
const char* prompt_template(LocalVariables& variables);

// Expands `template_text` into result.text (an earlier text is freed first) and sets
// result.status_line when $I or ${...} drew on the first row; the codes show the state of
// `session`. Returns 0, or -1 when memory ran out (text is then null).
int expand_prompt(Session& session, PromptResult& result, const char* template_text);

// Where and how often a prompt is shown.
struct PromptOptions {
    bool on_terminal = false;    // control characters of names shown as "?"
    bool keep_directory = false; // the directory's letter case kept (kept_current_directory);
                                 // not on a terminal, a text that cannot have changed is kept
};

// expand_prompt for a prompt shown as `options` say.
int expand_prompt(Session& session, PromptResult& result, const char* template_text,
                  PromptOptions options);

} // namespace vosku
