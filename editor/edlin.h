// The editing buffer and its incremental display (Edlin), bound to an output stream (Edlin2).
//
// Terminal output produced here: printable bytes, backspace (0x08) to move left, blanks and
// "\e[K" (erase to end of line) to erase, the bell (0x07), the mark colours (by default "\e[45m"
// before and "\e[40m" after the marked character). The editor never positions the cursor
// absolutely; it draws from wherever the cursor stands after the prompt.
#pragma once

#include <cstdio>

#include "base/malloc_array.h"

namespace vosku {

class CandidateList; // completion candidates
struct Session;      // the session the editor reads lines of (statement/session.h)

// Kinds of the bytes of the buffer.
constexpr unsigned char KIND_SINGLE = 0; // a one-column character of its own
constexpr unsigned char KIND_LEAD = 1;   // first byte of a two-column unit
constexpr unsigned char KIND_TRAIL = 2;  // second byte of a two-column unit

// The mark colour sequences (at most 31 bytes each), "\e[45m" and "\e[40m" at first.
const char* mark_start_sequence();
const char* mark_end_sequence();
// Takes new mark colours from a VOSKUMARKCOLOR value "start/end" ("\e[start m", "\e[end m");
// a value without "/" (or nullptr) changes nothing.
void set_mark_colours(const char* value);

class Edlin {
public:
    // An editor of a line of `session`: its variables (VOSKUMARKCOLOR, completion's HOME and
    // NOTPATHCHAR), its built-ins and the directory names completion keeps.
    explicit Edlin(Session& session);
    Edlin(const Edlin&) = delete;
    Edlin& operator=(const Edlin&) = delete;

    // True when both arrays were allocated; an editor that is not ok must not be used.
    bool ok() const { return line_ && kind_; }

    // The virtual operations, in slot order. Output operations everything is drawn through:
    virtual void put_char(int c) = 0;
    virtual void clear_to_eol() = 0;
    virtual void cursor_left(int n) = 0;
    virtual void beep() = 0;
    // Both arrays are freed by their owners.
    virtual ~Edlin() = default;
    // Clears the screen and redraws prompt and line (nothing here).
    virtual void repaint() {}
    // Completion (editor/completion.cpp). complete_word completes the word before the cursor as
    // far as its candidates agree: 1 for a single one, 2 for more, 0 after the bell. complete_menu
    // offers them one at a time: 1 accepted, 0 not. complete_path replaces the word by its
    // absolute path (after url_prefix, in quotes, when given): 1 or 0. list_candidates writes
    // them below the line (nothing here); add_extra_candidates adds names that are no files (none
    // here).
    virtual int complete_word();
    virtual int complete_menu();
    virtual int complete_path(const char* url_prefix);
    virtual void list_candidates() {}
    virtual int add_extra_candidates(CandidateList& candidates);
    // Reads one key code (get_key); -1 at end of input.
    virtual int read_key();

    // Starts a new line: empty buffer, no mark, mark colours reloaded from VOSKUMARKCOLOR.
    void reset();
    // Opens (n > 0) or closes (n < 0) a gap of |n| bytes at at in both arrays, keeping the mark
    // on its character; room doubles until the text fits. Draws nothing. 0, or -1 (nothing
    // changed) when memory is short or the range is wrong.
    [[nodiscard]] int shift(int at, int n);
    void put_string(const char* text);
    // Writes line[i], with the mark colours around the marked character.
    void draw_at(int i);
    // Redraws from pos to the end, blanks extra more columns ("\e[K" when extra < 0 after the
    // first blank), and returns the cursor to pos.
    void redraw_tail(int extra);
    // Inserts a key code at pos (no display conversion) and redraws; pos stays before it.
    void insert_key(int code);
    // Inserts a key code at pos in display form (a control byte as "^" + letter), past it.
    void insert_quoted(int code);
    // Inserts text at pos in display form, advancing past it.
    void insert_text(const char* text);
    // Turns display-form control characters back into single bytes; ends a line read.
    void finish();
    void set_mark();
    // Exchanges the two characters before the cursor (after stepping over the one under it).
    void transpose();
    void delete_at_cursor();
    void erase_before_cursor();
    void truncate_at_cursor();
    void cut_region();
    void clear_line();
    // Move over one character; the number of bytes passed (0 at the edge).
    int char_right();
    int char_left();
    int right_n(int n);
    int left_n(int n);
    void word_right();
    void word_left();
    void to_start();
    void to_end();
    void move_to(int i);
    // Draws a transient message at the cursor (cut at 1023 bytes), restoring the columns a
    // longer earlier message covered; flushes standard output; returns len.
    int show_message(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void clear_message();

    const char* line() const { return line_.get(); }
    const unsigned char* kind() const { return kind_.get(); }
    int pos() const { return pos_; }
    int len() const { return len_; }
    int mark() const { return mark_; }
    int room() const { return room_; }
    int msg_width() const { return msg_width_; }
    bool mark_on() const { return mark_on_; }

    Session& session; // the session whose line is edited

protected:
    static constexpr int initial_room = 80;

    MallocArray<char> line_;          // room_ bytes; line_[len_] is 0
    MallocArray<unsigned char> kind_; // room_ bytes parallel to line_, KIND_* of each byte
    int pos_ = 0;
    int len_ = 0;
    int room_ = initial_room; // size of both arrays: 80 at first, doubled as the line grows
    int mark_ = 0;
    int msg_width_ = 0;
    bool mark_on_ = false;

private:
    void draw_bytes(int from, int to);
    void put_mark_sequence(const char* sequence);
};

// An Edlin that draws to an output stream (not owned).
//
// On a terminal that defers the wrap at the right margin (xterm and its family), a line longer
// than the screen would lose a column per row: the character drawn in the last column leaves the
// cursor there, not at the start of the next row. Once locate() has learned the cursor column
// and the screen width, the drawing keeps count of the column and of the rows below the one the
// line began in: after the last column it moves on with "\r\n", and a move left from the first
// column goes to the end of the row above ("\e[A" then "\e[<width>G") before the backspaces go
// on. Shell::follow_resize uses the count to find the drawing again after the window changed.
class Edlin2 : public Edlin {
public:
    Edlin2(Session& session, std::FILE* out) : Edlin(session), out(out) {}
    void put_char(int c) override;
    void clear_to_eol() override;
    void cursor_left(int n) override;
    void beep() override;
    // Flushes out, then reads one key code.
    int read_key() override;
    // Asks the terminal where the cursor stands (when out is standard output and a terminal);
    // without an answer the columns are not counted. Called after the prompt is written.
    void locate();

    std::FILE* out;

protected:
    int column_ = -1;          // terminal cursor column; -1 when not counted
    int row_ = 0;              // rows the cursor stands below the row locate() found it in
    int width_ = 0;            // the screen width the columns are counted in
    int screen_width_ = 0;     // the screen width at the last locate(), counted or not
    bool in_sequence_ = false; // inside an escape sequence, which takes no columns
};

} // namespace vosku
