// Test harness: runs vosku on a pseudo-terminal and renders what it writes with libvterm.
#include "tests/term/terminal.h"

#include "tests/support/host_programs.h"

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
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace vosku_test {
namespace {

// The longest wait for anything: many times what a quiet machine needs (the slowest test waits
// some seconds for a program it started), times VOSKU_TEST_TIMEOUT_SCALE.
int patience_ms() {
    static const int limit = static_cast<int>(20000 * timeout_scale());
    return limit;
}

// The host's programs without vosku and cmd.exe, made once for the process and removed at its
// end.
const std::string& host_programs() {
    struct Made {
        std::filesystem::path dir = make_host_programs(system_path());
        ~Made() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    };
    static const Made made;
    static const std::string path = made.dir.string();
    return path;
}

// `env` with `entry` (NAME=value) in place of any value of NAME; "-NAME" removes NAME.
void put_env(std::vector<std::string>& env, const std::string& entry) {
    const bool remove = !entry.empty() && entry[0] == '-';
    std::string prefix = remove ? entry.substr(1) + "=" : entry.substr(0, entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    if (!remove) env.push_back(entry);
}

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

Terminal::Terminal(const TermSetup& setup) : line_mode_(setup.line_mode) {
    char templ[] = "/tmp/vterm.XXXXXX";
    dir_ = ::mkdtemp(templ);
    for (const auto& [path, content] : setup.files) {
        std::filesystem::path p = std::filesystem::path(dir_) / path;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, setup.utf8 ? 1 : 0);
    answers_ = setup.answers;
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

    if (host_programs().empty()) ADD_FAILURE() << "no directory of the host's programs";
    std::vector<std::string> env = {
        "HOME=" + dir_,
        std::string("PATH=") + VOSKU_TEST_CMD_DIR + ":" + host_programs(),
        "TERM=xterm-256color",
        setup.utf8 ? "LANG=C.UTF-8" : "LANG=C",
        setup.utf8 ? "LC_ALL=C.UTF-8" : "LC_ALL=C",
        "VOSKU_CODEPAGES=" + setup.code_pages,
    };
    for (const std::string& entry : setup.env)
        put_env(env, entry);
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
    // Ready when the shell (or whatever the test started) reads keys; some setups never do.
    if (setup.wait_ready) wait_until([&] { return reads_keys() || ended(); });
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
    ++t->queries_;
    if (!t->answers_) return;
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
    received_.append(buffer, static_cast<size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    return true;
}

template <typename Done> bool Terminal::wait_until(Done done) {
    long long end = now_ms() + patience_ms();
    for (;;) {
        if (done()) return true;
        if (now_ms() >= end) return done();
        pump(10);
    }
}

bool Terminal::reads_keys() const {
    // The master side reports the mode of the terminal (the slave side). The shell's short wait
    // for the answer about the cursor turns off line mode and echo but leaves signal keys
    // (Ctrl-C) and flow control (Ctrl-S) to the terminal: that is not reading keys yet.
    struct termios mode;
    if (::tcgetattr(master_, &mode) != 0) return false;
    if (line_mode_) return (mode.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG);
    return !(mode.c_lflag & (ICANON | ECHO | ISIG)) && !(mode.c_iflag & IXON);
}

namespace {

// The text of a file of /proc; empty when it cannot be read (the process has ended).
std::string proc_text(int pid, const std::string& name) {
    std::string text;
    int fd = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// A process the test started, as /proc shows it.
struct ProcessState {
    int pid = 0;
    int group = 0;
    char state = '?';     // R running, S sleeping, ...
    long long reads = -1; // read calls made so far (-1 where /proc does not say)
};

ProcessState state_of(int pid) {
    ProcessState p;
    p.pid = pid;
    std::string text = proc_text(pid, "stat");
    // After the name in parentheses: the state, the parent, the group.
    std::size_t name_end = text.rfind(')');
    if (name_end != std::string::npos) {
        int parent = 0;
        std::sscanf(text.c_str() + name_end + 1, " %c %d %d", &p.state, &parent, &p.group);
    }
    std::string io = proc_text(pid, "io");
    std::size_t at = io.find("syscr: ");
    if (at != std::string::npos) p.reads = std::atoll(io.c_str() + at + 7);
    return p;
}

// The process started on the terminal and its descendants that are in `group`.
std::vector<ProcessState> processes_in(int root, int group) {
    std::vector<ProcessState> found;
    std::vector<int> todo = {root};
    while (!todo.empty()) {
        int pid = todo.back();
        todo.pop_back();
        ProcessState p = state_of(pid);
        if (p.group == group) found.push_back(p);
        std::istringstream children(proc_text(pid, "task/" + std::to_string(pid) + "/children"));
        for (int child; children >> child;)
            todo.push_back(child);
    }
    return found;
}

// True when the process sleeps in a wait for input (poll, ppoll, select), or /proc does not say.
bool sleeps_in_poll(int pid) {
    std::string where = proc_text(pid, "wchan");
    if (where.empty() || where == "0") return true;
    return where.find("poll") != std::string::npos || where.find("select") != std::string::npos;
}

// Each process with its count of read calls.
std::vector<std::pair<int, long long>> reads_of(const std::vector<ProcessState>& processes) {
    std::vector<std::pair<int, long long>> reads;
    for (const ProcessState& p : processes)
        reads.emplace_back(p.pid, p.reads);
    return reads;
}

} // namespace

std::vector<std::pair<int, long long>> Terminal::reads_in_foreground() const {
    return reads_of(processes_in(pid_, ::tcgetpgrp(master_)));
}

bool Terminal::waits_for_keys() const {
    // Each condition is taken after the one before, so that together they describe one moment
    // of the reader's way: the processes on the terminal (its foreground group) have read since
    // the keys typed last (bytes just written take a moment to arrive), nothing that arrived is
    // left unread, they all sleep and one of them in a wait for input, and the terminal is still
    // (or again) in the mode that passes keys on.
    int group = ::tcgetpgrp(master_);
    if (pid_ <= 0 || group <= 0) return reads_keys();
    std::vector<ProcessState> on_terminal = processes_in(pid_, group);
    if (on_terminal.empty()) return reads_keys();
    if (reads_of(on_terminal) == typed_reads_) return false;
    int slave = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY);
    if (slave >= 0) {
        int unread = 0;
        bool read_all = ::ioctl(slave, FIONREAD, &unread) == 0 && unread == 0;
        ::close(slave);
        if (!read_all) return false;
    }
    bool one_polls = false;
    for (const ProcessState& p : on_terminal) {
        if (state_of(p.pid).state != 'S') return false;
        one_polls = one_polls || sleeps_in_poll(p.pid);
    }
    return one_polls && reads_keys();
}

bool Terminal::ended() {
    if (exit_status_ >= 0) return true;
    if (pid_ <= 0) return false;
    int status;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

void Terminal::type(const std::string& keys) {
    if (!wait_until([&] { return waits_for_keys(); }))
        ADD_FAILURE() << "nothing waited for keys at the terminal to type "
                      << ::testing::PrintToString(keys) << "\n"
                      << screen();
    typed_reads_ = reads_in_foreground();
    send(keys);
}

void Terminal::send(const std::string& keys) {
    // Written in small pieces while the output is read, so that a long burst cannot fill the
    // terminal's buffers both ways and stop the shell and the test alike.
    constexpr size_t piece = 256;
    size_t done = 0;
    long long end = now_ms() + patience_ms();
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
    if (done < keys.size()) ADD_FAILURE() << "the terminal took no more keys";
}

bool Terminal::wait_for(const std::string& text) {
    return wait_until([&] {
        if (screen().find(text) != std::string::npos) return true;
        // Text ending in blanks is found in the rows with their blanks kept.
        for (int r = 0; r < rows_; ++r) {
            std::string padded = row(r);
            padded.resize(static_cast<size_t>(columns_), ' ');
            if (padded.find(text) != std::string::npos) return true;
        }
        return false;
    });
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

namespace {

// The rows from `first` are `expected`.
bool rows_match(const Terminal& t, int first, const std::vector<std::string>& expected) {
    bool same = first >= 0;
    for (size_t i = 0; same && i < expected.size(); ++i)
        same = first + static_cast<int>(i) < t.rows() &&
               t.row(first + static_cast<int>(i)) == expected[i];
    return same;
}

// The failure of rows_are: each row expected and shown, then the screen.
::testing::AssertionResult rows_differ(const Terminal& t, int first,
                                       const std::vector<std::string>& expected) {
    auto failure = ::testing::AssertionFailure();
    failure << "rows from " << first << " differ\n";
    for (size_t i = 0; i < expected.size(); ++i) {
        int r = first + static_cast<int>(i);
        std::string got = r >= 0 && r < t.rows() ? t.row(r) : "<off screen>";
        failure << (got == expected[i] ? "   " : " ! ") << "expected [" << expected[i] << "]\n"
                << "      got [" << got << "]\n";
    }
    failure << "screen (cursor at " << t.cursor_row() << "," << t.cursor_column() << "):\n"
            << t.screen();
    return failure;
}

} // namespace

::testing::AssertionResult Terminal::rows_are(int first, const std::vector<std::string>& expected) {
    if (wait_until([&] { return rows_match(*this, first, expected); }))
        return ::testing::AssertionSuccess();
    return rows_differ(*this, first, expected);
}

::testing::AssertionResult Terminal::cursor_is(int column) {
    if (wait_until([&] { return cursor_column() == column; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "cursor at column " << cursor_column() << ", not " << column << "\n"
           << screen();
}

::testing::AssertionResult Terminal::cursor_at(int row, int column) {
    if (wait_until([&] { return cursor_row() == row && cursor_column() == column; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cursor at " << cursor_row() << "," << cursor_column()
                                         << ", not " << row << "," << column << "\n"
                                         << screen();
}

::testing::AssertionResult Terminal::bells_are(int count) {
    if (wait_until([&] { return bells_ >= count; }) && bells_ == count)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bells_ << " bells, not " << count << "\n" << screen();
}

::testing::AssertionResult Terminal::rang() {
    if (wait_until([&] { return bells_ > 0; })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no bell\n" << screen();
}

::testing::AssertionResult Terminal::background_is(int r, int c, int index, bool want) {
    if (wait_until([&] { return (background(r, c) == index) == want; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "background of " << r << "," << c << " is " << background(r, c) << "\n"
           << screen();
}

::testing::AssertionResult Terminal::cursor_rows_are(const std::vector<std::string>& expected) {
    // The cursor's row is taken again after each piece of output: the shell may not have
    // reached the rows yet.
    auto first = [&] { return cursor_row() - static_cast<int>(expected.size()) + 1; };
    if (wait_until([&] { return rows_match(*this, first(), expected); }))
        return ::testing::AssertionSuccess();
    return rows_differ(*this, first(), expected);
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

bool Terminal::wait_line_mode() {
    return wait_until([&] { return in_line_mode(); });
}

bool Terminal::wait_foreground(const std::string& name) {
    return wait_until([&] {
        for (const ProcessState& p : processes_in(pid_, ::tcgetpgrp(master_))) {
            std::string comm = proc_text(p.pid, "comm");
            while (!comm.empty() && comm.back() == '\n')
                comm.pop_back();
            if (comm == name && p.state == 'S') return true;
        }
        return false;
    });
}

void Terminal::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
    struct winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &size);
}

void Terminal::send_signal(int signal_number) {
    if (pid_ > 0) ::kill(pid_, signal_number);
}

void Terminal::hang_up() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

bool Terminal::wait_for_query(int seen) {
    long long end = now_ms() + patience_ms();
    while (queries_ <= seen && now_ms() < end)
        pump(20);
    return queries_ > seen;
}

int Terminal::wait_exit() {
    if (!wait_until([&] { return ended(); })) return -1;
    // What it wrote last may still be on its way.
    while (pump(20)) {}
    return exit_status_;
}

} // namespace vosku_test
