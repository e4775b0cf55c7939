// The editing buffer and its incremental drawing primitives, and the stream-bound Edlin2.
//
// Output: line bytes written again to move right, backspaces (0x08) to move left, blanks and
// "\e[K" to erase, the mark start and end sequences around the marked character, "^" + letter
// for control characters in messages, the bell (0x07).
#include "editor/edlin.h"

#include "base/char_tables.h"
#include "base/text.h"
#include "editor/keys.h"
#include "platform/state_registry.h"
#include "platform/video.h"
#include "session/local_variables.h"
#include "session/terminal_kind.h"
#include "statement/session.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vosku {
namespace {

constexpr int mark_sequence_size = 32;

// The mark colours every editor of the process draws with: the last VOSKUMARKCOLOR that gave
// some, kept while a later value gives none; reverse video, not colour, while NO_COLOR asks for
// none and VOSKUMARKCOLOR is not set.
struct MarkColours {
    char start[mark_sequence_size] = "\033[45m";
    char end[mark_sequence_size] = "\033[40m";
    bool reversed = false;
};
MarkColours marks;

void reset_mark_colours() {
    marks = MarkColours();
}

const StateRecord mark_colours_record("editor/edlin", StateScope::program, reset_mark_colours);

constexpr int message_size = 1024;

} // namespace

const char* mark_start_sequence() {
    return marks.start;
}
const char* mark_end_sequence() {
    return marks.end;
}

void set_mark_colours(const char* value) {
    if (value == nullptr) return;
    const char* slash = std::strchr(value, '/');
    if (slash == nullptr) return;
    int before = static_cast<int>(slash - value);
    std::snprintf(marks.start, sizeof marks.start, "\033[%*.*sm", before, before, value);
    std::snprintf(marks.end, sizeof marks.end, "\033[%sm", slash + 1);
}

Edlin::Edlin(Session& session) : session(session), line_(initial_room), kind_(initial_room) {
    if (line_) line_[0] = 0;
    if (kind_) kind_[0] = 0;
}

int Edlin::read_key() {
    return get_key();
}

void Edlin::reset() {
    pos_ = len_ = mark_ = 0;
    mark_on_ = false;
    line_[0] = 0;
    kind_[0] = 0;
    const char* colours = session.variables.get("VOSKUMARKCOLOR");
    if (colours == nullptr && colour_refused(session.variables)) {
        std::strcpy(marks.start, "\033[7m");
        std::strcpy(marks.end, "\033[27m");
        marks.reversed = true;
    } else if (colours == nullptr && marks.reversed) {
        marks = MarkColours();
    } else {
        set_mark_colours(colours);
        if (colours != nullptr && std::strchr(colours, '/') != nullptr) marks.reversed = false;
    }
}

int Edlin::shift(int at, int n) {
    if (at < 0 || at > len_) return -1;
    if (n > 0) {
        int new_room = room_;
        while (len_ + n >= new_room) {
            if (new_room > (1 << 29)) return -1;
            new_room *= 2;
        }
        if (new_room != room_) {
            // A line array that grew while the kind array could not is merely larger than room_.
            if (!line_.resize(static_cast<size_t>(new_room))) return -1;
            if (!kind_.resize(static_cast<size_t>(new_room))) return -1;
            room_ = new_room;
        }
        if (at < mark_) mark_ += n;
        line_[len_ + n] = 0;
        kind_[len_ + n] = 0;
        std::memmove(line_.get() + at + n, line_.get() + at, static_cast<size_t>(len_ - at));
        std::memmove(kind_.get() + at + n, kind_.get() + at, static_cast<size_t>(len_ - at));
        len_ += n;
    } else if (n < 0) {
        int k = -n;
        if (at + k > len_) return -1;
        if (at < mark_) mark_ = mark_ < at + k ? at : mark_ - k;
        std::memmove(line_.get() + at, line_.get() + at + k, static_cast<size_t>(len_ - at - k));
        std::memmove(kind_.get() + at, kind_.get() + at + k, static_cast<size_t>(len_ - at - k));
        line_[len_ - k] = 0;
        kind_[len_ - k] = 0;
        len_ -= k;
    }
    return 0;
}

void Edlin::put_string(const char* text) {
    for (; *text; ++text)
        put_char(static_cast<unsigned char>(*text));
}

void Edlin::put_mark_sequence(const char* sequence) {
    put_string(sequence);
}

void Edlin::draw_at(int i) {
    if (!mark_on_) {
        put_char(static_cast<unsigned char>(line_[i]));
        return;
    }
    if (i == mark_ && kind_[i] != KIND_TRAIL) put_mark_sequence(marks.start);
    put_char(static_cast<unsigned char>(line_[i]));
    if ((i == mark_ && kind_[i] != KIND_LEAD) || (i == mark_ + 1 && kind_[i] == KIND_TRAIL))
        put_mark_sequence(marks.end);
}

void Edlin::draw_bytes(int from, int to) {
    for (int i = from; i < to; ++i)
        draw_at(i);
}

void Edlin::redraw_tail(int extra) {
    draw_bytes(pos_, len_);
    int count = len_ - pos_;
    if (mark_on_ && mark_ == len_) {
        put_mark_sequence(marks.start);
        put_char(' ');
        put_mark_sequence(marks.end);
    } else {
        put_char(' ');
        --extra;
    }
    ++count;
    if (extra < 0) {
        clear_to_eol();
    } else {
        for (int i = 0; i < extra; ++i)
            put_char(' ');
        count += extra;
    }
    cursor_left(count);
}

void Edlin::insert_key(int code) {
    if (code < 0 || (code >= 0x100 && code < 0x200)) return;
    if (code < 0x100) {
        if (shift(pos_, 1) != 0) return;
        line_[pos_] = static_cast<char>(code);
        kind_[pos_] = KIND_SINGLE;
    } else {
        if (shift(pos_, 2) != 0) return;
        line_[pos_] = static_cast<char>((code >> 8) & 0xFF);
        kind_[pos_] = KIND_LEAD;
        line_[pos_ + 1] = static_cast<char>(code & 0xFF);
        kind_[pos_ + 1] = KIND_TRAIL;
    }
    redraw_tail(0);
}

void Edlin::insert_quoted(int code) {
    if (code < 0 || (code >= 0x100 && code < 0x200)) return;
    auto store = [this](int byte, unsigned char kind) {
        line_[pos_] = static_cast<char>(byte);
        kind_[pos_] = kind;
        draw_at(pos_);
        ++pos_;
    };
    if (code >= 0x20 && code <= 0xFF) {
        if (shift(pos_, 1) != 0) return;
        store(code, KIND_SINGLE);
    } else if (code < 0x20) {
        if (shift(pos_, 2) != 0) return;
        store('^', KIND_LEAD);
        store(code + 0x40, KIND_TRAIL);
    } else {
        if (shift(pos_, 2) != 0) return;
        store((code >> 8) & 0xFF, KIND_LEAD);
        store(code & 0xFF, KIND_TRAIL);
    }
    redraw_tail(0);
}

void Edlin::insert_text(const char* text) {
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    // The width is counted with the same walk that stores the bytes, so a control byte after a
    // lead byte (malformed text) cannot leave part of the gap unfilled.
    int width = 0;
    for (int i = 0; t[i]; ++i) {
        if (is_lead_byte(t[i]) && t[i + 1]) {
            width += 2;
            ++i;
        } else {
            width += t[i] < 0x20 ? 2 : 1;
        }
    }
    if (width == 0 || shift(pos_, width) != 0) return;
    auto store = [this](unsigned char byte, unsigned char kind) {
        line_[pos_] = static_cast<char>(byte);
        kind_[pos_] = kind;
        draw_at(pos_);
        ++pos_;
    };
    for (int i = 0; t[i]; ++i) {
        if (is_lead_byte(t[i]) && t[i + 1]) {
            store(t[i], KIND_LEAD);
            store(t[i + 1], KIND_TRAIL);
            ++i;
        } else if (t[i] < 0x20) {
            store('^', KIND_LEAD);
            store(static_cast<unsigned char>(t[i] + 0x40), KIND_TRAIL);
        } else {
            store(t[i], KIND_SINGLE);
        }
    }
    redraw_tail(0);
}

void Edlin::finish() {
    int j = 0;
    for (int i = 0; i < len_; ++i) {
        if (kind_[i] == KIND_LEAD && line_[i] == '^' && i + 1 < len_) {
            line_[j] = static_cast<char>(line_[i + 1] & 0x1F);
            kind_[j] = KIND_SINGLE;
            ++i;
        } else {
            line_[j] = line_[i];
            kind_[j] = kind_[i];
        }
        ++j;
    }
    len_ = j;
    line_[len_] = 0;
    kind_[len_] = 0;
    if (pos_ > len_) pos_ = len_;
    if (mark_ > len_) mark_ = len_;
}

void Edlin::set_mark() {
    bool old_on = mark_on_;
    int old_mark = mark_;
    mark_on_ = true;
    mark_ = pos_;
    if (old_on && old_mark < pos_) {
        cursor_left(pos_ - old_mark);
        draw_bytes(old_mark, pos_);
    }
    if (pos_ >= len_) {
        put_mark_sequence(marks.start);
        put_char(' ');
        put_mark_sequence(marks.end);
        cursor_left(1);
    } else if (kind_[pos_] == KIND_SINGLE) {
        draw_at(pos_);
        cursor_left(1);
    } else {
        draw_at(pos_);
        draw_at(pos_ + 1);
        cursor_left(2);
    }
    if (old_on && old_mark > pos_) redraw_tail(0);
}

void Edlin::transpose() {
    if (pos_ < len_) char_right();
    int p = pos_;
    if (p <= 1) return;
    auto put = [this](int i, char byte, unsigned char kind) {
        line_[i] = byte;
        kind_[i] = kind;
    };
    if (kind_[p - 1] == KIND_SINGLE) {
        if (kind_[p - 2] == KIND_SINGLE) {
            cursor_left(2);
            char a = line_[p - 2];
            put(p - 2, line_[p - 1], KIND_SINGLE);
            put(p - 1, a, KIND_SINGLE);
            draw_bytes(p - 2, p);
        } else if (p >= 3) {
            cursor_left(3);
            char single = line_[p - 1], lead = line_[p - 3], trail = line_[p - 2];
            put(p - 3, single, KIND_SINGLE);
            put(p - 2, lead, KIND_LEAD);
            put(p - 1, trail, KIND_TRAIL);
            if (mark_ == p - 1) mark_ = p - 3;
            draw_bytes(p - 3, p);
        }
        return;
    }
    // A unit ends at p.
    if (p < 3) return;
    if (kind_[p - 3] == KIND_SINGLE) {
        cursor_left(3);
        char single = line_[p - 3], lead = line_[p - 2], trail = line_[p - 1];
        put(p - 3, lead, KIND_LEAD);
        put(p - 2, trail, KIND_TRAIL);
        put(p - 1, single, KIND_SINGLE);
        if (mark_ == p - 2) mark_ = p - 1;
        draw_bytes(p - 3, p);
    } else if (p >= 4) {
        cursor_left(4);
        char a = line_[p - 4], b = line_[p - 3];
        line_[p - 4] = line_[p - 2];
        line_[p - 3] = line_[p - 1];
        line_[p - 2] = a;
        line_[p - 1] = b;
        draw_bytes(p - 4, p);
    }
}

void Edlin::delete_at_cursor() {
    if (pos_ >= len_) return;
    int n = kind_[pos_] != KIND_SINGLE ? 2 : 1;
    if (shift(pos_, -n) != 0) return;
    redraw_tail(n);
}

void Edlin::erase_before_cursor() {
    if (pos_ <= 0) return;
    int count = pos_;
    if (shift(0, -count) != 0) return;
    cursor_left(count);
    pos_ = 0;
    redraw_tail(count);
}

void Edlin::truncate_at_cursor() {
    int blanks = len_ - pos_ + 1;
    for (int i = 0; i < blanks; ++i)
        put_char(' ');
    cursor_left(blanks);
    len_ = pos_;
    if (mark_ > len_) {
        mark_ = len_;
        if (mark_on_) {
            put_mark_sequence(marks.start);
            put_char(' ');
            put_mark_sequence(marks.end);
            cursor_left(1);
        }
    }
    line_[pos_] = 0;
    kind_[pos_] = 0;
}

void Edlin::cut_region() {
    int removed;
    if (pos_ < mark_) {
        removed = mark_ - pos_;
        if (shift(pos_, -removed) != 0) return;
    } else if (pos_ > mark_) {
        removed = pos_ - mark_;
        cursor_left(removed);
        pos_ = mark_;
        if (shift(mark_, -removed) != 0) return;
    } else {
        return;
    }
    redraw_tail(removed);
}

void Edlin::clear_line() {
    cursor_left(pos_ + (msg_width_ > 0 ? msg_width_ : 0));
    int width = len_ + (mark_on_ ? 1 : 0);
    if (msg_width_ > 0 && pos_ + msg_width_ > width) width = pos_ + msg_width_;
    msg_width_ = 0;
    for (int i = 0; i < width; ++i)
        put_char(' ');
    cursor_left(width);
    pos_ = len_ = mark_ = 0;
    mark_on_ = false;
    line_[0] = 0;
    kind_[0] = 0;
}

int Edlin::char_right() {
    if (kind_[pos_] == KIND_LEAD || pos_ == len_) {
        if (pos_ + 2 > len_) return 0;
        draw_at(pos_);
        draw_at(pos_ + 1);
        pos_ += 2;
        return 2;
    }
    draw_at(pos_);
    pos_ += 1;
    return 1;
}

int Edlin::char_left() {
    if (pos_ == 0 || kind_[pos_ - 1] != KIND_SINGLE) {
        if (pos_ < 2) return 0;
        pos_ -= 2;
        cursor_left(2);
        return 2;
    }
    pos_ -= 1;
    cursor_left(1);
    return 1;
}

int Edlin::right_n(int n) {
    int moved = 0;
    while (moved < n) {
        int step = char_right();
        if (step == 0) break;
        moved += step;
    }
    return moved;
}

int Edlin::left_n(int n) {
    int moved = 0;
    while (moved < n) {
        int step = char_left();
        if (step == 0) break;
        moved += step;
    }
    return moved;
}

void Edlin::word_right() {
    int i = pos_;
    auto step = [this](int at) { return kind_[at] == KIND_LEAD && at + 1 < len_ ? 2 : 1; };
    while (i < len_ && !is_space(static_cast<unsigned char>(line_[i])))
        i += step(i);
    while (i < len_ && is_space(static_cast<unsigned char>(line_[i])))
        i += step(i);
    if (i > len_) i = len_;
    draw_bytes(pos_, i);
    pos_ = i;
}

void Edlin::word_left() {
    if (pos_ == 0) return;
    int i = pos_ - 1;
    while (i > 0 && is_space(static_cast<unsigned char>(line_[i])))
        --i;
    while (i > 0 && !is_space(static_cast<unsigned char>(line_[i - 1])))
        --i;
    if (kind_[i] == KIND_TRAIL) --i;
    cursor_left(pos_ - i);
    pos_ = i;
}

void Edlin::to_start() {
    cursor_left(pos_);
    pos_ = 0;
}

void Edlin::to_end() {
    draw_bytes(pos_, len_);
    pos_ = len_;
}

void Edlin::move_to(int i) {
    if (i < 0) i = 0;
    if (i > len_) i = len_;
    if (i > pos_)
        draw_bytes(pos_, i);
    else
        cursor_left(pos_ - i);
    pos_ = i;
}

int Edlin::show_message(const char* format, ...) {
    int old_width = msg_width_;
    if (old_width > 0) cursor_left(old_width);
    char text[message_size];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    int width = 0;
    bool in_sequence = false;
    for (const char* p = text; *p; ++p) {
        auto b = static_cast<unsigned char>(*p);
        if (in_sequence) {
            put_char(b);
            if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) in_sequence = false;
        } else if (b == 0x1B) {
            put_char(b);
            in_sequence = true;
        } else if (b >= 0x01 && b <= 0x1F) {
            put_char('^');
            put_char(b + 0x40);
            width += 2;
        } else {
            put_char(b);
            width += 1;
        }
    }
    if (width < old_width) {
        for (int j = 0; j < old_width - width; ++j) {
            int i = pos_ + width + j;
            bool blank = i >= len_ || (j == 0 && kind_[i] == KIND_TRAIL);
            put_char(blank ? ' ' : static_cast<unsigned char>(line_[i]));
        }
        cursor_left(old_width - width);
    }
    msg_width_ = width;
    std::fflush(stdout);
    return len_;
}

void Edlin::clear_message() {
    if (msg_width_ <= 0) return;
    cursor_left(msg_width_);
    int covered = 0;
    int i = pos_;
    while (covered < msg_width_ && i < len_) {
        if (kind_[i] == KIND_LEAD && i + 1 < len_) {
            draw_at(i);
            draw_at(i + 1);
            i += 2;
            covered += 2;
        } else {
            draw_at(i);
            ++i;
            ++covered;
        }
    }
    for (; covered < msg_width_; ++covered)
        put_char(' ');
    cursor_left(covered);
    msg_width_ = 0;
}

void Edlin2::put_char(int c) {
    std::putc(c, out);
    if (column_ < 0) return;
    if (in_sequence_) {
        if (is_ascii_letter(c)) in_sequence_ = false;
        return;
    }
    if (c == 0x1B) {
        in_sequence_ = true;
    } else if (c == '\n' || c == '\r') {
        column_ = 0;
        if (c == '\n') ++row_;
    } else if (c >= 0x20 && c != 0x7F) {
        if (++column_ >= width_) {
            std::fputs("\r\n", out); // the wrap the terminal would only make at the next byte
            column_ = 0;
            ++row_;
        }
    }
}

void Edlin2::clear_to_eol() {
    std::fputs("\033[K", out);
}

void Edlin2::cursor_left(int n) {
    while (n > 0) {
        if (column_ == 0) {
            std::fprintf(out, "\033[A\033[%dG", width_); // the last column of the row above
            column_ = width_ - 1;
            --row_;
            --n;
            continue;
        }
        int step = column_ > 0 && column_ < n ? column_ : n;
        for (int i = 0; i < step; ++i)
            std::putc('\b', out);
        if (column_ > 0) column_ -= step;
        n -= step;
    }
}

void Edlin2::locate() {
    column_ = -1;
    row_ = 0;
    in_sequence_ = false;
    if (out != stdout) return;
    int columns, rows, row, column;
    std::fflush(out);
    if (vio_get_mode(&columns, &rows) != 0 || columns < 2) return;
    screen_width_ = columns;
    if (vio_get_cur_pos(&row, &column) != 0 || column < 0 || column >= columns) return;
    width_ = columns;
    column_ = column;
}

void Edlin2::beep() {
    std::putc('\a', out);
}

int Edlin2::read_key() {
    std::fflush(out);
    return get_key();
}

} // namespace vosku
