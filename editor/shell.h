// The interactive editor: prompt, key dispatch, reading whole (continued) command lines.
//
// Extra terminal output: "\e[2J\e[H" (clear screen, cursor home) for repaint.
#pragma once

#include "base/str_buffer.h"
#include "editor/edlin.h"

#include <cstdio>

namespace vosku {

struct RecallNode; // an entry of the recall list (shellstate/recall_list.h)

// Editor result codes, returned by every editor command and by edit_line.
constexpr int EDIT_CONTINUE = 0;
constexpr int EDIT_ACCEPT = 1;
constexpr int EDIT_BLANK = 2;
constexpr int EDIT_EOF = -1;
constexpr int EDIT_ABORT = -2;
constexpr int EDIT_NO_MEMORY = -3; // read_command only

class Shell : public Edlin2 {
public:
    // A shell reading lines of `session`, drawing to out (standard output in every use). Check
    // ok() after construction.
    Shell(Session& session, std::FILE* out);

    // Beeps only while the option beep is on.
    void beep() override;
    // Clears the screen, redraws the prompt (below the status row unless top_line_free) and the
    // line, and puts the cursor back at pos.
    void repaint() override;
    void list_candidates() override;
    int add_extra_candidates(CandidateList& candidates) override;

    // Reads one line after writing prompt: its length (> 0), 0 for a blank line, or a negative
    // result code (-1 end of input, -2 aborted, ...). After a positive result the text is line().
    // While it reads, a change of the window's size calls follow_resize.
    int edit_line(const char* prompt);

    // After the terminal's window changed size (editor/resize.cpp): the screen size the
    // built-ins use follows, and when the width changed, the last line of the prompt and the
    // line are drawn again at the new width where the old drawing began, the cursor at pos.
    void follow_resize();

    // Reads a complete command: lines ending in "^" continue after continuation_prompt and are
    // joined with line feeds. Stores an owned copy in *result (nullptr for a blank first line)
    // and adds it to the recall list. Returns the joined length (> 0), 0 for a blank line, a
    // negative code of edit_line, or -3 when memory is short. The terminal is back in its own
    // mode when this returns.
    int read_command(const char* prompt, const char* continuation_prompt, HeapString* result);

    const char* prompt = "";                    // the prompt of the current read (not owned)
    bool top_line_free = true;                  // the prompt leaves the first screen row alone
    bool modified = false;                      // changed since the last history recall
    bool overwrite = false;                     // overwrite mode instead of insert mode
    int key = 0;                                // key code being dispatched
    int last_key = 0x1ff;                       // key of the last command that continued the read
    int last_completion = 0;                    // result of the last completion command
    const RecallNode* history_cursor = nullptr; // entry shown by history recall, or none
    // The last read left the cursor on a new line: the terminal read the line in its own mode
    // (a plain terminal, plain_terminal) and echoed its end, so the caller writes none.
    bool line_end_echoed = false;

private:
    // read_command on a plain terminal: each line read in the terminal's own mode, no keys bound.
    int read_plain_command(const char* prompt, const char* continuation_prompt,
                           HeapString* result);
};

// Reads one command line of `session` at the terminal with a shell of its own, as foreach does
// for its body: prompt, then continued lines after ">". Same answers as Shell::read_command.
int read_terminal_line(Session& session, const char* prompt, HeapString* result);

} // namespace vosku
