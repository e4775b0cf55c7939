// Following a change of the window's size while a line is edited.
//
// The line was drawn in rows of the old width, each ended by the editor itself ("\r\n" after
// the last column), the first one holding the last line of the prompt. A terminal treats those
// rows in one of two ways when its width changes: it keeps each row as it is, cut or widened
// (xterm, the Linux console), or it wraps each row again at the new width (tmux, VTE, kitty).
// The editor asks where the cursor went: the column tells the two apart wherever they differ;
// where they agree, the kind of terminal seen before, else console_rewraps_rows, decides. An
// answer that fits neither, or none, makes the editor clear the screen and draw afresh, as
// Ctrl-L does.
//
// Output: "\e[<n>A" (up n rows) to the row the drawing began in, "\r\e[J" (to its first column,
// erase to the end of the screen), the last line of the prompt, then the line as usual.
#include "editor/shell.h"

#include <algorithm>
#include <cstring>

#include "platform/console.h"
#include "platform/video.h"
#include "session/screen_size.h"
#include "statement/session.h"

namespace vosku {
namespace {

// Where the cursor went, in one of the two ways.
struct Outcome {
    int rows_up; // rows from the cursor up to the row the drawing began in
    int column;  // the cursor's column
};

} // namespace

void Shell::follow_resize() {
    session.screen.refresh(session.variables);
    int columns = 0;
    int rows = 0;
    if (vio_get_mode(&columns, &rows) != 0 || columns < 2) return;
    if (columns == screen_width_) return; // only the height changed: every row stays as it is
    if (column_ < 0) {                    // the drawing was not counted: start afresh
        repaint();
        return;
    }

    const int old_width = width_;
    const Outcome kept{row_, std::min(column_, columns - 1)};
    // A full row of the old width becomes this many rows at the new one.
    const int per_row = columns < old_width ? (old_width + columns - 1) / columns : 1;
    const Outcome rewrapped{row_ * per_row + column_ / columns, column_ % columns};

    int row = 0;
    int column = -1;
    bool answered = vio_get_cur_pos(&row, &column) == 0;
    bool fits_kept = answered && column == kept.column;
    bool fits_rewrapped = answered && column == rewrapped.column;
    const Outcome* outcome = nullptr;
    if (fits_kept && fits_rewrapped) {
        const int seen = session.screen.rows_rewrapped;
        bool rewraps = seen >= 0 ? seen == 1 : console_rewraps_rows();
        outcome = rewraps ? &rewrapped : &kept;
    } else if (fits_kept || fits_rewrapped) {
        session.screen.rows_rewrapped = fits_rewrapped ? 1 : 0;
        outcome = fits_rewrapped ? &rewrapped : &kept;
    }
    if (outcome == nullptr) {
        repaint();
        return;
    }

    if (outcome->rows_up > 0) std::fprintf(out, "\033[%dA", outcome->rows_up);
    std::fputs("\r\033[J", out);
    const char* last_line = std::strrchr(prompt, '\n');
    std::fputs(last_line != nullptr ? last_line + 1 : prompt, out);
    locate();
    msg_width_ = 0; // a message shown over the line is gone with the old drawing
    for (int i = 0; i < len_; ++i)
        draw_at(i);
    cursor_left(len_ - pos_);
}

} // namespace vosku
