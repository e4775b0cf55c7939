// Edlin's primitives against an in-memory output: buffer contents and the exact bytes drawn.
#include "editor/edlin.h"

#include "statement/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vosku {
namespace {

// A session of its own for the editor below, made before the editor that refers to it.
struct OwnSession {
    Session own;
};

// Records everything drawn: bytes as written, "\e[K" for clear_to_eol, "\b" per column left.
class RecordingEdlin : private OwnSession, public Edlin {
public:
    RecordingEdlin() : Edlin(own) {}
    void put_char(int c) override { out += static_cast<char>(c); }
    void clear_to_eol() override { out += "\033[K"; }
    void cursor_left(int n) override { out.append(n > 0 ? n : 0, '\b'); }
    void beep() override { out += '\a'; }

    // Types the codes (each inserted and stepped over, as self-insertion does), moves to pos and
    // forgets the output.
    void load(const std::vector<int>& codes, int at) {
        reset();
        for (int code : codes) {
            insert_key(code);
            char_right();
        }
        move_to(at);
        out.clear();
    }
    std::string text() const { return std::string(line(), static_cast<size_t>(len())); }
    std::string kinds() const {
        std::string k;
        for (int i = 0; i < len(); ++i)
            k += static_cast<char>('0' + kind()[i]);
        return k;
    }

    std::string out;
};

std::vector<int> codes(const std::string& s) {
    std::vector<int> v;
    for (unsigned char c : s)
        v.push_back(c);
    return v;
}

std::string backs(int n) {
    return std::string(static_cast<size_t>(n), '\b');
}

const int unit_x = 0x8260; // a double-byte character
const int unit_y = 0x8261;

TEST(EdlinRedrawTail, DrawsTailBlanksAndReturns) {
    RecordingEdlin e;
    e.load(codes("abc"), 1);
    e.redraw_tail(0);
    EXPECT_EQ(e.out, "bc \033[K" + backs(3));
    e.out.clear();
    e.redraw_tail(2); // two freed columns are blanked instead of erasing to the line end
    EXPECT_EQ(e.out, "bc  " + backs(4));
}

TEST(EdlinRedrawTail, HighlightedBlankForMarkAtEnd) {
    RecordingEdlin e;
    e.load(codes("abc"), 3);
    e.set_mark();
    e.move_to(1);
    e.out.clear();
    e.redraw_tail(0);
    EXPECT_EQ(e.out, "bc\033[45m \033[40m" + backs(3));
}

TEST(EdlinInsert, GrowsFrom80To160AndKeepsTheLine) {
    RecordingEdlin e;
    EXPECT_EQ(e.room(), 80);
    std::string typed;
    for (int i = 0; i < 100; ++i)
        typed += static_cast<char>('a' + i % 26);
    e.load(codes(typed), 100);
    EXPECT_EQ(e.room(), 160);
    EXPECT_EQ(e.text(), typed);
    EXPECT_EQ(e.pos(), 100);
}

TEST(EdlinInsert, QuotedControlCharacterShownAsCaretAndFinishedToOneByte) {
    RecordingEdlin e;
    e.load(codes("^A"), 2); // a caret typed as an ordinary character stays two bytes
    e.insert_quoted(0x01);
    EXPECT_EQ(e.out, "^A \033[K\b");
    EXPECT_EQ(e.pos(), 4);
    EXPECT_EQ(e.kinds(), "0012");
    e.finish();
    EXPECT_EQ(e.text(), "^A\x01");
}

TEST(EdlinInsert, KeyStaysBeforeTheInsertedCharacter) {
    RecordingEdlin e;
    e.load(codes("ac"), 1);
    e.insert_key('b');
    EXPECT_EQ(e.out, "bc \033[K" + backs(3));
    EXPECT_EQ(e.pos(), 1);
    e.out.clear();
    e.insert_key(0x13B); // extended keys insert nothing
    EXPECT_EQ(e.out, "");
    EXPECT_EQ(e.text(), "abc");
}

TEST(EdlinMovement, UnitsAreSteppedWhole) {
    RecordingEdlin e;
    e.load({'a', unit_x}, 3);
    EXPECT_EQ(e.char_left(), 2);
    EXPECT_EQ(e.out, "\b\b");
    EXPECT_EQ(e.char_left(), 1);
    EXPECT_EQ(e.char_left(), 0);
    e.move_to(3);
    e.out.clear();
    EXPECT_EQ(e.char_right(), 0); // at the end: nothing written
    EXPECT_EQ(e.out, "");
}

TEST(EdlinMovement, Words) {
    RecordingEdlin e;
    e.load(codes("ls  -l src"), 0);
    e.word_right();
    EXPECT_EQ(e.pos(), 4);
    EXPECT_EQ(e.out, "ls  ");
    e.word_right();
    EXPECT_EQ(e.pos(), 7);
    e.move_to(10);
    e.word_left();
    EXPECT_EQ(e.pos(), 7);
    e.word_left();
    EXPECT_EQ(e.pos(), 4);
    e.word_left();
    EXPECT_EQ(e.pos(), 0);
}

struct TransposeCase {
    const char* name;
    std::vector<int> line;
    int pos;
    std::string text_after;
    std::string drawn;
    int pos_after;
};

TEST(EdlinTranspose, Cases) {
    const std::string x = "\x82\x60", y = "\x82\x61";
    const std::vector<TransposeCase> cases = {
        {"on the last character", codes("abc"), 2, "acb", "c\b\bcb", 3},
        {"at the end", codes("abc"), 3, "acb", "\b\bcb", 3},
        {"one character before", codes("abc"), 0, "abc", "a", 1},
        {"one-byte after a unit", {unit_x, 'a'}, 3, "a" + x, "\b\b\ba" + x, 3},
        {"unit after a one-byte", {'a', unit_x}, 3, x + "a", "\b\b\b" + x + "a", 3},
        {"unit after a unit", {unit_x, unit_y}, 4, y + x, "\b\b\b\b" + y + x, 4},
        {"single unit", {unit_x}, 2, x, "", 2},
    };
    for (const auto& c : cases) {
        RecordingEdlin e;
        e.load(c.line, c.pos);
        e.transpose();
        EXPECT_EQ(e.text(), c.text_after) << c.name;
        EXPECT_EQ(e.out, c.drawn) << c.name;
        EXPECT_EQ(e.pos(), c.pos_after) << c.name;
    }
}

TEST(EdlinTranspose, MarkFollowsTheOneByteCharacter) {
    RecordingEdlin e;
    e.load({unit_x, 'a'}, 2);
    e.set_mark(); // on the 'a'
    e.move_to(3);
    e.transpose();
    EXPECT_EQ(e.mark(), 0);
    EXPECT_EQ(e.kinds(), "012");
}

TEST(EdlinMessage, ShorterMessageRestoresTheLine) {
    RecordingEdlin e;
    e.load({'a', 'b', 'c', 'd', unit_x, 'e', 'f', 'g', 'h'}, 0);
    e.show_message("0123456789");
    EXPECT_EQ(e.out, "0123456789");
    EXPECT_EQ(e.msg_width(), 10);
    e.out.clear();
    // The first restored column is the second byte of the unit at 4-5: a blank.
    e.show_message("%s", "wxyzv");
    EXPECT_EQ(e.out, backs(10) + "wxyzv efgh" + backs(5));
    EXPECT_EQ(e.msg_width(), 5);
    e.out.clear();
    e.clear_message();
    EXPECT_EQ(e.out, backs(5) + "abcd\x82\x60" + backs(6));
    EXPECT_EQ(e.msg_width(), 0);
}

TEST(EdlinMessage, ControlBytesAndEscapeSequences) {
    RecordingEdlin e;
    e.load({}, 0);
    EXPECT_EQ(e.show_message("a\x01\033[1mb\033[0m"), 0);
    EXPECT_EQ(e.out, "a^A\033[1mb\033[0m");
    EXPECT_EQ(e.msg_width(), 4);
}

TEST(EdlinClear, LineUnderAMessage) {
    RecordingEdlin e;
    e.load(codes("abcdef"), 2);
    e.show_message("XYZ");
    e.out.clear();
    e.clear_line();
    EXPECT_EQ(e.out, backs(5) + std::string(6, ' ') + backs(6));
    EXPECT_EQ(e.len(), 0);
    EXPECT_EQ(e.pos(), 0);
    EXPECT_EQ(e.msg_width(), 0);
}

TEST(EdlinMark, DeletionsMoveTheMark) {
    RecordingEdlin e;
    e.load(codes("abc"), 3);
    e.set_mark();
    EXPECT_EQ(e.out, "\033[45m \033[40m\b");
    e.move_to(1);
    e.delete_at_cursor(); // before the mark: it moves down
    EXPECT_EQ(e.mark(), 2);
    e.move_to(0);
    e.set_mark();
    e.move_to(2);
    e.out.clear();
    e.cut_region();
    EXPECT_EQ(e.text(), "");
    EXPECT_EQ(e.mark(), 0);
    EXPECT_EQ(e.out, "\b\b\033[45m \033[40m  " + backs(3));
}

TEST(EdlinMark, ColoursFromTheVariable) {
    set_mark_colours("7"); // no "/": unchanged
    EXPECT_STREQ(mark_start_sequence(), "\033[45m");
    set_mark_colours("1;33/0");
    EXPECT_STREQ(mark_start_sequence(), "\033[1;33m");
    EXPECT_STREQ(mark_end_sequence(), "\033[0m");
    set_mark_colours(std::string(40, '1').append("/").append(std::string(40, '2')).c_str());
    EXPECT_EQ(std::string(mark_start_sequence()).size(), 31u);
    EXPECT_EQ(std::string(mark_end_sequence()).size(), 31u);
    set_mark_colours("45/40");
}

TEST(EdlinShift, RefusesRemovalPastTheEnd) {
    RecordingEdlin e;
    e.load(codes("ab"), 0);
    EXPECT_EQ(e.shift(1, -2), -1);
    EXPECT_EQ(e.text(), "ab");
    EXPECT_EQ(e.shift(3, 1), -1);
}

} // namespace
} // namespace vosku
