// Test harness: the real vosku on a pseudo-terminal of 80x25, its screen rendered with libvterm.
//
// The shell runs as on a user's terminal: TERM=xterm-256color, HOME the test's directory, PATH
// the built programs' directory and then the host's programs without any installed vosku or
// cmd.exe (tests/support/host_programs.h); a test's `env` replaces any of these.
//
// Nothing here waits for a fixed quiet time: typing waits until something on the terminal reads
// keys one at a time, and every check waits, up to a generous limit (times
// VOSKU_TEST_TIMEOUT_SCALE), for the screen to show what it expects. So a check that looks at
// the screen without waiting (row, screen, bells) belongs after one that waited for the state it
// depends on.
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
    std::vector<std::string> env; // NAME=value added, or replacing one; -NAME removes one
    std::vector<std::pair<std::string, std::string>> files; // path, content (in the case dir)
    std::string code_pages = "850,437";                     // VOSKU_CODEPAGES
    // A program that starts the shell as its child and waits for it, as make does (its path and
    // arguments before the shell's); none starts the shell itself.
    std::vector<std::string> parent;
    bool utf8 = false; // a UTF-8 locale and terminal (else the C locale, bytes as Latin-1)
    // The shell reads its lines in the terminal's line mode (a plain terminal, TERM=dumb): keys
    // are awaited in that mode, not in the one that passes them on one by one.
    bool line_mode = false;
    bool answers = true; // the terminal answers cursor position queries
    bool wait_ready = true; // the constructor waits until the shell reads keys
};

class Terminal {
public:
    explicit Terminal(const TermSetup& setup = TermSetup());
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Writes bytes as typed keys ("\x1b[A" is the Up key) once something on the terminal reads
    // keys one at a time (the shell's editor, or a program asking for a key): keys that arrive
    // while the terminal is in line mode are echoed by the terminal itself, where the shell has
    // not drawn its prompt yet. The test fails when nothing reads keys in time.
    void type(const std::string& keys);
    // Writes bytes at once, whatever the terminal's mode: a line for a program that reads lines,
    // Ctrl-C or Ctrl-Z for the program running, a line typed ahead while one runs.
    void send(const std::string& keys);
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
    // The cursor in this row and column (waiting for output first).
    ::testing::AssertionResult cursor_at(int row, int column);
    // The terminal has rung its bell this many times (waiting for the bells first; none at once).
    ::testing::AssertionResult bells_are(int count);
    // The terminal has rung its bell at least once (waiting for it).
    ::testing::AssertionResult rang();
    // The background colour index of a cell is (or, with want false, is not) this one, waiting
    // for output first.
    ::testing::AssertionResult background_is(int r, int c, int index, bool want = true);
    // The row holding the cursor, and the rows above it (the cursor's row as it is when they
    // match).
    ::testing::AssertionResult
    cursor_rows_are(const std::vector<std::string>& expected_ending_at_cursor);

    // True when the terminal is in line mode with echo (as the user's shell left it).
    bool in_line_mode() const;
    // Waits until the terminal is in line mode (a program runs, or the shell has ended).
    bool wait_line_mode();
    // Waits until a process named `name` (as the system names it: "sleep") is in the terminal's
    // foreground group and sleeps there: a program that started, with the terminal its own.
    bool wait_foreground(const std::string& name);
    // Gives the window a new size, as a terminal does when the user resizes it (the programs in
    // the foreground get SIGWINCH).
    void resize(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The process started on the terminal: the shell, or the parent of TermSetup.
    int pid() const { return pid_; }
    void send_signal(int signal_number);
    // Closes the terminal as closing its window does: the shell's session gets SIGHUP.
    void hang_up();
    // Reads output until the shell asks for the cursor position once more than `seen` times
    // (queries() counts them); false when it does not within the patience.
    bool wait_for_query(int seen);
    int queries() const { return queries_; }
    // Waits for the shell to end; its exit status, or -1 when it did not end.
    int wait_exit();
    const std::string& dir() const { return dir_; }
    // Every byte the shell wrote to the terminal so far, sequences included.
    const std::string& received() const { return received_; }
    int bells() const { return bells_; }

private:
    bool pump(int timeout_ms);
    // Reads output until `done` holds or the time runs out; the last value of `done`.
    template <typename Done> bool wait_until(Done done);
    // True when the terminal passes keys on one at a time as they are, without echo: no line
    // mode, no signal keys, no flow control.
    bool reads_keys() const;
    // True when, besides, the processes on the terminal (those of its foreground group the test
    // started) have read since the keys typed last, nothing is left unread, and they sleep, one
    // in a wait for input: none can go back to line mode before the next keys are in.
    bool waits_for_keys() const;
    // Each process on the terminal with its count of read calls.
    std::vector<std::pair<int, long long>> reads_in_foreground() const;
    // True when the process started on the terminal has ended (its status kept).
    bool ended();
    static void on_output(const char* bytes, size_t length, void* self);
    static int on_bell(void* self);

    int rows_ = 25;
    bool line_mode_ = false;
    int columns_ = 80;
    int master_ = -1;
    std::string slave_name_;
    int pid_ = -1;
    int exit_status_ = -1;
    int bells_ = 0;
    // The processes on the terminal and their counts of read calls when keys were typed last.
    std::vector<std::pair<int, long long>> typed_reads_;
    int queries_ = 0;
    bool answers_ = true;
    std::string dir_;
    std::string received_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

} // namespace vosku_test
