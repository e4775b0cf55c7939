// Test harness: the real vosku on a pseudo-terminal of 80x25, its screen rendered with libvterm.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace vosku_test {

struct TermSetup {
    std::vector<std::string> args = {"-f"};                 // the shell's arguments
    std::vector<std::string> env;                           // NAME=value added to the environment
    std::vector<std::pair<std::string, std::string>> files; // path, content (in the case dir)
    std::string code_pages = "850,437";                     // VOSKU_CODEPAGES
    // A program that starts the shell as its child and waits for it, as make does (its path and
    // arguments before the shell's); none starts the shell itself.
    std::vector<std::string> parent;
    bool utf8 = false; // a UTF-8 locale and terminal (else the C locale, bytes as Latin-1)
};

class Terminal {
public:
    explicit Terminal(const TermSetup& setup = TermSetup());
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Writes bytes to the shell as typed keys ("\x1b[A" is the Up key), then lets the output
    // settle.
    void type(const std::string& keys);
    // Reads output until none has come for a short while (at most a few seconds).
    void settle();
    // Waits until the screen holds text somewhere (or the time runs out); true when it does. Text
    // with a line end is looked for in screen(), other text in each row with its blanks kept.
    bool wait_for(const std::string& text);

    // Row r (0-based) of the screen with trailing blanks removed, in UTF-8: the characters the
    // terminal drew (outside a UTF-8 terminal, bytes 0x80-0xFF as Latin-1 characters).
    std::string row(int r) const;
    std::string screen() const; // every row, each followed by "\n", trailing empty rows dropped
    int cursor_row() const;
    int cursor_column() const;
    // Background colour index of a cell, or -1 for the default background.
    int background(int r, int c) const;
    // The rows from `first` compared with `expected`, waiting for output first.
    ::testing::AssertionResult rows_are(int first, const std::vector<std::string>& expected);
    // The cursor in this column (waiting for output first).
    ::testing::AssertionResult cursor_is(int column);
    // The background colour index of a cell is (or, with want false, is not) this one, waiting
    // for output first.
    ::testing::AssertionResult background_is(int r, int c, int index, bool want = true);
    // The row holding the cursor, and the rows above it.
    ::testing::AssertionResult
    cursor_rows_are(const std::vector<std::string>& expected_ending_at_cursor);

    // True when the terminal is in line mode with echo (as the user's shell left it).
    bool in_line_mode() const;
    // Gives the window a new size, as a terminal does when the user resizes it (the programs in
    // the foreground get SIGWINCH), then lets the output settle.
    void resize(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The process started on the terminal: the shell, or the parent of TermSetup.
    int pid() const { return pid_; }
    void send_signal(int signal_number);
    // Waits for the shell to end; its exit status, or -1 when it did not end.
    int wait_exit();
    const std::string& dir() const { return dir_; }
    int bells() const { return bells_; }

private:
    bool pump(int timeout_ms);
    static void on_output(const char* bytes, size_t length, void* self);
    static int on_bell(void* self);

    int rows_ = 25;
    int columns_ = 80;
    int master_ = -1;
    std::string slave_name_;
    int pid_ = -1;
    int exit_status_ = -1;
    int bells_ = 0;
    std::string dir_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

} // namespace vosku_test
