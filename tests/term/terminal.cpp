// Test harness: runs vosku on a pseudo-terminal and renders what it writes with libvterm.
#include "tests/term/terminal.h"

#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace vosku_test {
namespace {

constexpr int quiet_ms = 150;     // output has settled after this long without a byte
constexpr int patience_ms = 6000; // the longest wait for anything
constexpr int first_answer_ms = 1000;

void append_utf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

Terminal::Terminal(const TermSetup& setup) {
    char templ[] = "/tmp/vterm.XXXXXX";
    dir_ = ::mkdtemp(templ);
    for (const auto& [path, content] : setup.files) {
        std::filesystem::path p = std::filesystem::path(dir_) / path;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, setup.utf8 ? 1 : 0);
    vterm_output_set_callback(vt_, on_output, this);
    screen_ = vterm_obtain_screen(vt_);
    static VTermScreenCallbacks callbacks{};
    callbacks.bell = on_bell;
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master_);
    ::unlockpt(master_);
    std::string slave_name = ::ptsname(master_);
    slave_name_ = slave_name;
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(columns_);
    ::ioctl(master_, TIOCSWINSZ, &size);

    std::vector<std::string> env = {
        "HOME=" + dir_,
        std::string("PATH=") + VOSKU_TEST_CMD_DIR + ":/usr/local/bin:/usr/bin:/bin",
        "TERM=xterm-256color",
        setup.utf8 ? "LANG=C.UTF-8" : "LANG=C",
        setup.utf8 ? "LC_ALL=C.UTF-8" : "LC_ALL=C",
        "VOSKU_CODEPAGES=" + setup.code_pages,
    };
    env.insert(env.end(), setup.env.begin(), setup.env.end());
    std::vector<std::string> args = setup.parent;
    args.push_back(VOSKU_TEST_VOSKU);
    args.insert(args.end(), setup.args.begin(), setup.args.end());

    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();
        int slave = ::open(slave_name.c_str(), O_RDWR);
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        if (slave > 2) ::close(slave);
        ::close(master_);
        if (::chdir(dir_.c_str()) != 0) ::_exit(126);
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    settle();
}

Terminal::~Terminal() {
    if (pid_ > 0 && exit_status_ < 0) {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (vt_) vterm_free(vt_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void Terminal::on_output(const char* bytes, size_t length, void* self) {
    // Answers of the terminal (cursor position reports) go back to the shell.
    auto* t = static_cast<Terminal*>(self);
    while (length > 0) {
        ssize_t n = ::write(t->master_, bytes, length);
        if (n <= 0) break;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

int Terminal::on_bell(void* self) {
    ++static_cast<Terminal*>(self)->bells_;
    return 1;
}

bool Terminal::pump(int timeout_ms) {
    struct pollfd p = {master_, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r <= 0) return false;
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    return true;
}

void Terminal::settle() {
    long long end = now_ms() + patience_ms;
    while (now_ms() < end && pump(quiet_ms)) {}
}

void Terminal::type(const std::string& keys) {
    // Written in small pieces while the output is read, so that a long burst cannot fill the
    // terminal's buffers both ways and stop the shell and the test alike.
    constexpr size_t piece = 256;
    size_t done = 0;
    long long end = now_ms() + patience_ms;
    while (done < keys.size() && now_ms() < end) {
        struct pollfd p = {master_, POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        if (p.revents & POLLIN) pump(0);
        if (!(p.revents & POLLOUT)) continue;
        size_t length = std::min(piece, keys.size() - done);
        ssize_t n = ::write(master_, keys.data() + done, length);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // Most keys draw something: give a busy machine time to start answering.
    pump(first_answer_ms);
    settle();
}

bool Terminal::wait_for(const std::string& text) {
    long long end = now_ms() + patience_ms;
    for (;;) {
        if (screen().find(text) != std::string::npos) return true;
        // Text ending in blanks is found in the rows with their blanks kept.
        for (int r = 0; r < rows_; ++r) {
            std::string padded = row(r);
            padded.resize(static_cast<size_t>(columns_), ' ');
            if (padded.find(text) != std::string::npos) return true;
        }
        if (now_ms() >= end) return false;
        pump(50);
    }
}

std::string Terminal::row(int r) const {
    std::string out;
    for (int c = 0; c < columns_;) {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        if (cell.chars[0] == 0)
            out += ' ';
        else
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
                append_utf8(out, cell.chars[i]);
        c += cell.width > 0 ? cell.width : 1;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string Terminal::screen() const {
    std::vector<std::string> all;
    for (int r = 0; r < rows_; ++r)
        all.push_back(row(r));
    while (!all.empty() && all.back().empty())
        all.pop_back();
    std::string out;
    for (auto& line : all)
        out += line + "\n";
    return out;
}

int Terminal::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}

int Terminal::cursor_column() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

int Terminal::background(int r, int c) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
    return cell.bg.indexed.idx;
}

::testing::AssertionResult Terminal::rows_are(int first, const std::vector<std::string>& expected) {
    long long end = now_ms() + patience_ms;
    for (;;) {
        bool same = first >= 0;
        for (size_t i = 0; same && i < expected.size(); ++i)
            same = first + static_cast<int>(i) < rows_ &&
                   row(first + static_cast<int>(i)) == expected[i];
        if (same) return ::testing::AssertionSuccess();
        if (now_ms() >= end) break;
        pump(50);
    }
    auto failure = ::testing::AssertionFailure();
    failure << "rows from " << first << " differ\n";
    for (size_t i = 0; i < expected.size(); ++i) {
        int r = first + static_cast<int>(i);
        std::string got = r >= 0 && r < rows_ ? row(r) : "<off screen>";
        failure << (got == expected[i] ? "   " : " ! ") << "expected [" << expected[i] << "]\n"
                << "      got [" << got << "]\n";
    }
    failure << "screen (cursor at " << cursor_row() << "," << cursor_column() << "):\n" << screen();
    return failure;
}

::testing::AssertionResult Terminal::cursor_is(int column) {
    long long end = now_ms() + patience_ms;
    while (cursor_column() != column && now_ms() < end)
        pump(50);
    if (cursor_column() == column) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cursor at column " << cursor_column() << ", not " << column << "\n"
           << screen();
}

::testing::AssertionResult Terminal::background_is(int r, int c, int index, bool want) {
    long long end = now_ms() + patience_ms;
    while ((background(r, c) == index) != want && now_ms() < end)
        pump(50);
    if ((background(r, c) == index) == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "background of " << r << "," << c << " is " << background(r, c) << "\n"
           << screen();
}

::testing::AssertionResult Terminal::cursor_rows_are(const std::vector<std::string>& expected) {
    return rows_are(cursor_row() - static_cast<int>(expected.size()) + 1, expected);
}

bool Terminal::in_line_mode() const {
    int fd = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    struct termios mode;
    bool ok = ::tcgetattr(fd, &mode) == 0 && (mode.c_lflag & ICANON) && (mode.c_lflag & ECHO) &&
              (mode.c_lflag & ISIG);
    ::close(fd);
    return ok;
}

void Terminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
    pump(first_answer_ms);
    settle();
}

void Terminal::send_signal(int signal_number) {
    if (pid_ > 0) ::kill(pid_, signal_number);
}

int Terminal::wait_exit() {
    if (exit_status_ >= 0) return exit_status_;
    long long end = now_ms() + patience_ms;
    while (now_ms() < end) {
        pump(20);
        int status;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            while (pump(20)) {}
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exit_status_;
        }
    }
    return -1;
}

} // namespace vosku_test
