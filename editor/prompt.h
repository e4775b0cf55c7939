// The prompt: "$" codes, the title bar and the drive status line on the first screen row.
#pragma once

#include "base/str_buffer.h"

namespace vosku {

struct PromptResult {
    bool status_line = false; // a title bar or drive status line was drawn on the first row
    HeapString text;          // the expanded prompt; null when empty or when expansion failed
};

// Expands `template_text` into result.text (an earlier text is freed first) and sets
// result.status_line when $I or ${...} drew on the first row. Returns 0, or -1 when memory ran
// out (text is then null).
int expand_prompt(PromptResult& result, const char* template_text);

} // namespace vosku
