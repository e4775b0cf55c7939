// The console keyboard on a terminal: raw mode while a key is awaited, and the decoder that turns
// the terminal's escape sequences into OS/2 extended keys (0, then the scan code).
//
// Accepted input (ESC is 0x1B; CSI is ESC "["; SS3 is ESC "O"; m is an xterm modifier parameter:
// 2 Shift, 3 Alt, 5 Ctrl, other values as their Ctrl, Alt or Shift part):
//   CSI A / B / C / D, SS3 A / B / C / D     Up, Down, Right, Left      (CSI 1;m A ... modified)
//   CSI H, CSI F, SS3 H, SS3 F, CSI E         Home, End, Center (keypad 5)
//   CSI 1~ CSI 7~ / CSI 4~ CSI 8~             Home / End                (CSI n;m ~ modified)
//   CSI 2~ CSI 3~ CSI 5~ CSI 6~               Insert, Delete, Page Up, Page Down
//   SS3 P Q R S, CSI 11~ to CSI 15~           F1 to F4 (F5)             (CSI 1;m P ... modified)
//   CSI 17~ to CSI 21~, CSI 23~, CSI 24~      F6 to F10, F11, F12
//   CSI [ A to CSI [ E                        F1 to F5 (Linux console)
//   CSI Z                                     Back-Tab
//   CSI 27;m;9~, CSI 9;m u                    Tab with Ctrl, Alt or Shift (Ctrl-Tab, as terminals
//                                             send it that report modified keys)
//   ESC letter, ESC digit, ESC - = [ ] ; ' ` \ , . / and blank    Alt with that key
//   ESC DEL, ESC BS, ESC CR, ESC TAB, ESC ESC                      Alt-Backspace, Alt-Enter,
//                                                                  Alt-Tab, Alt-Esc
//   CSI row;col R with a row above 1                               dropped: a cursor position
//                                                                  report that came too late
// A lone ESC is Escape when no byte follows within 50 ms. DEL (0x7F) is delivered as Backspace
// (0x08) and NUL (Ctrl-Space) as the extended key 0x02. A modified key that the key-name table
// has no code for (Shift-Up) acts as the key itself. A sequence not listed here is delivered
// byte by byte as it came, starting with ESC.
// Other bytes from 0x80 are a character of the host encoding: while the text conversion point
// converts, the character is delivered in the process code page (a key it cannot hold is dropped
// with the bell).
#include "platform/keyboard.h"

#include "platform/console.h"
#include "platform/interrupt.h"
#include "platform/signal_dispositions.h"
#include "platform/state_registry.h"
#include "platform/transcode.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace vosku {
namespace {

constexpr int escape_wait_ms = 50;

// Bytes waiting to be delivered, in order. It grows as needed: a paste of any length is kept.
// Nothing is allocated before the first byte (most shells never queue one); the bytes delivered
// are dropped when the queue runs empty, or once they are most of it.
struct ByteQueue {
    std::vector<unsigned char> bytes;
    std::size_t head = 0; // the next byte to deliver

    bool empty() const { return head == bytes.size(); }
    void clear() {
        bytes.clear();
        head = 0;
    }
    void push(const unsigned char* from, int n) {
        if (n <= 0) return;
        if (head >= 4096 && 2 * head >= bytes.size()) {
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
        bytes.insert(bytes.end(), from, from + n);
    }
    int pop() {
        const int b = bytes[head++];
        if (head == bytes.size()) clear();
        return b;
    }
};

// The file's record.
struct Keyboard {
    ByteQueue decoded;     // decoded but not yet delivered: a scan code, an unknown sequence
    ByteQueue typed_ahead; // read by the video layer while it waited for an answer; not decoded
    int held_byte = -1;    // read after the first byte of a character it did not belong to
    struct termios saved_mode {};
    // raw_by_keyboard while the keyboard has the terminal in raw mode, raw_by_query while a
    // terminal query of the video layer has changed its mode: a signal that ends the shell puts
    // back saved_mode in both.
    volatile std::sig_atomic_t raw_active = 0;
    // SIGHUP or SIGTERM once it has ended the input of an interactive shell; `ending` while the
    // shell ends (its ATEXIT command runs), when another such signal ends it at once.
    volatile std::sig_atomic_t ending_signal_number = 0;
    volatile std::sig_atomic_t ending = 0;
    bool ending_handlers_installed = false;
    // Bytes that were typed while a program ran in the terminal's normal mode and are still
    // unread: the terminal already turned their Enter into a line feed, which is given back as
    // Enter.
    int cooked_ahead = 0;
    bool cooked_enter_is_line_feed = false;
    bool handlers_installed = false;
    // Set by SIGWINCH; taken by the wait for a key, which calls the resize handler.
    volatile std::sig_atomic_t window_resized = 0;
    ResizeHandler resize_handler;
};
Keyboard keyboard;
constexpr std::sig_atomic_t raw_by_keyboard = 1;
constexpr std::sig_atomic_t raw_by_query = 2;

// Reverse wraparound, so a backspace at the first column reaches the end of the row above.
const char reverse_wrap_on[] = "\033[?45h";
const char reverse_wrap_off[] = "\033[?45l";

void write_all(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void restore_now() {
    if (!keyboard.raw_active) return;
    ::tcsetattr(0, TCSADRAIN, &keyboard.saved_mode);
    if (keyboard.raw_active == raw_by_keyboard && ::isatty(1))
        write_all(1, reverse_wrap_off, sizeof reverse_wrap_off - 1);
    keyboard.raw_active = 0;
}

// Forgets the terminal's mode without touching the terminal: a forked child shares it.
void reset_keyboard() {
    keyboard.decoded.clear();
    keyboard.typed_ahead.clear();
    keyboard.held_byte = -1;
    keyboard.saved_mode = termios{};
    keyboard.raw_active = 0;
    keyboard.ending_signal_number = 0;
    keyboard.ending = 0;
    keyboard.ending_handlers_installed = false;
    keyboard.cooked_ahead = 0;
    keyboard.cooked_enter_is_line_feed = false;
    keyboard.handlers_installed = false;
    keyboard.window_resized = 0;
    keyboard.resize_handler = ResizeHandler();
}

const StateRecord keyboard_record("platform/keyboard", StateScope::platform, reset_keyboard);

void on_fatal_signal(int signal_number) {
    bool was_raw = keyboard.raw_active != 0;
    restore_now();
    // The editor may have changed the cursor shape; the terminal's default comes back.
    if (was_raw && ::isatty(1)) write_all(1, "\033[0 q", 5);
    give_back_terminal();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// SIGHUP and SIGTERM of an interactive shell: the first ends its input (the wait for a key
// gives end of input), a second one, or one that comes while the shell ends, ends it at once.
void on_ending_signal(int signal_number) {
    if (keyboard.ending_signal_number != 0 || keyboard.ending != 0) on_fatal_signal(signal_number);
    keyboard.ending_signal_number = signal_number;
}

void at_exit_restore() {
    std::fflush(stdout);
    restore_now();
    give_back_terminal();
}

void on_window_change(int) {
    keyboard.window_resized = 1;
}

void install_handlers() {
    if (keyboard.handlers_installed) return;
    keyboard.handlers_installed = true;
    std::atexit(at_exit_restore);
    // Restarted calls: a resize while a built-in writes or a program runs interrupts nothing;
    // the wait for a key (ppoll) returns to report it all the same.
    install_signal_handler(SIGWINCH, on_window_change, SA_RESTART);
    // Every signal whose default action ends the process, the real-time ones included; one the
    // shell handles or ignores itself (SIGINT, SIGQUIT, SIGPIPE) keeps its disposition.
    std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP,   SIGABRT,
                                SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2,   SIGPIPE,
                                SIGALRM, SIGTERM, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF,
                                SIGIO,   SIGSYS,  SIGSTKFLT, SIGPWR};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        signals.push_back(s);
    for (int s : signals) {
        struct sigaction old_action;
        if (::sigaction(s, nullptr, &old_action) != 0) continue;
        if (old_action.sa_handler != SIG_DFL) continue; // someone else handles it
        install_signal_handler(s, on_fatal_signal, SA_RESETHAND);
    }
}

bool enter_raw() {
    if (keyboard.raw_active == raw_by_keyboard) return true;
    if (::tcgetattr(0, &keyboard.saved_mode) != 0) return false;
    install_handlers();
    struct termios raw = keyboard.saved_mode;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(0, TCSADRAIN, &raw) != 0) return false;
    keyboard.raw_active = raw_by_keyboard;
    keyboard.cooked_enter_is_line_feed =
        (keyboard.saved_mode.c_lflag & ICANON) != 0 && (keyboard.saved_mode.c_iflag & ICRNL) != 0;
    int pending = 0;
    keyboard.cooked_ahead =
        keyboard.cooked_enter_is_line_feed && ::ioctl(0, FIONREAD, &pending) == 0 ? pending : 0;
    if (::isatty(1)) write_all(1, reverse_wrap_on, sizeof reverse_wrap_on - 1);
    return true;
}

constexpr int window_changed = -4; // read_byte: the window changed size while it waited

// Waits until standard input can be read, or the window changes size (window_changed). SIGWINCH
// is blocked from the test of the flag until ppoll unblocks it, so no change slips between.
int wait_for_input() {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGWINCH);
    ::sigprocmask(SIG_BLOCK, &block, &old);
    int result = 0;
    for (;;) {
        if (keyboard.window_resized) {
            keyboard.window_resized = 0;
            result = window_changed;
            break;
        }
        if (keyboard.ending_signal_number != 0) {
            result = -1;
            break;
        }
        struct pollfd p = {0, POLLIN, 0};
        int r = ::ppoll(&p, 1, nullptr, &old);
        if (r < 0 && errno == EINTR) continue;
        result = r < 0 ? -1 : 0;
        break;
    }
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
    return result;
}

// One byte from the terminal: waits up to timeout_ms (forever when negative, reporting a change
// of the window's size as window_changed). -1 at end of input or error, -2 when the time ran out.
int read_byte(int timeout_ms) {
    if (keyboard.held_byte >= 0) {
        int b = keyboard.held_byte;
        keyboard.held_byte = -1;
        return b;
    }
    if (!keyboard.typed_ahead.empty()) return keyboard.typed_ahead.pop();
    for (;;) {
        if (timeout_ms < 0) {
            if (int r = wait_for_input(); r != 0) return r;
        } else {
            struct pollfd p = {0, POLLIN, 0};
            int r = ::poll(&p, 1, timeout_ms);
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) return -2;
            if (r < 0) return -1;
        }
        unsigned char b;
        ssize_t n = ::read(0, &b, 1);
        if (n == 1) {
            if (keyboard.cooked_ahead > 0) {
                --keyboard.cooked_ahead;
                if (b == '\n') return '\r';
            }
            return b;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A program left the terminal non-blocking: wait for the byte instead.
            struct pollfd p = {0, POLLIN, 0};
            if (::poll(&p, 1, timeout_ms) == 0) return -2;
            continue;
        }
        return -1;
    }
}

void enqueue(const unsigned char* bytes, int count) {
    keyboard.decoded.push(bytes, count);
}

// Modifier parameter of xterm: which variant of a key is meant.
enum Variant { plain, shift, alt, ctrl };

Variant variant_of(int m) {
    if (m < 2) return plain;
    int bits = m - 1; // 1 Shift, 2 Alt, 4 Ctrl
    if (bits & 4) return ctrl;
    if (bits & 2) return alt;
    return shift;
}

// Scan codes of a key in its four variants; 0 where the key-name table has none.
struct KeyScans {
    int plain, shift, alt, ctrl;
};

constexpr KeyScans up{0x48, 0, 0x98, 0x8D};
constexpr KeyScans down{0x50, 0, 0xA0, 0x91};
constexpr KeyScans right{0x4D, 0, 0x9D, 0x74};
constexpr KeyScans left{0x4B, 0, 0x9B, 0x73};
constexpr KeyScans home{0x47, 0, 0x97, 0x77};
constexpr KeyScans end{0x4F, 0, 0x9F, 0x75};
constexpr KeyScans center{0x4C, 0, 0, 0x8F};
constexpr KeyScans insert{0x52, 0x04, 0xA2, 0x92};
constexpr KeyScans del{0x53, 0x05, 0xA3, 0x93};
constexpr KeyScans page_up{0x49, 0, 0x99, 0x84};
constexpr KeyScans page_down{0x51, 0, 0xA1, 0x76};

// F1 to F12.
KeyScans function_key(int n) {
    if (n <= 10) return {0x3B + n - 1, 0x54 + n - 1, 0x68 + n - 1, 0x5E + n - 1};
    return {0x85 + n - 11, 0x87 + n - 11, 0x8B + n - 11, 0x89 + n - 11};
}

int pick(const KeyScans& k, Variant v) {
    int s = v == shift ? k.shift : v == alt ? k.alt : v == ctrl ? k.ctrl : k.plain;
    // A variant the table does not name acts as the key itself.
    return s != 0 ? s : k.plain;
}

// Scan code of Alt with the byte c, or 0.
int alt_scan(int c) {
    static const char row1[] = "qwertyuiop"; // 0x10...
    static const char row2[] = "asdfghjkl";  // 0x1E...
    static const char row3[] = "zxcvbnm";    // 0x2C...
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    if (c >= 'a' && c <= 'z') {
        if (const char* p = std::strchr(row1, c)) return 0x10 + static_cast<int>(p - row1);
        if (const char* p = std::strchr(row2, c)) return 0x1E + static_cast<int>(p - row2);
        if (const char* p = std::strchr(row3, c)) return 0x2C + static_cast<int>(p - row3);
    }
    if (c >= '1' && c <= '9') return 0x78 + c - '1';
    switch (c) {
    case '0':
        return 0x81;
    case '-':
        return 0x82;
    case '=':
        return 0x83;
    case '[':
        return 0x1A;
    case ']':
        return 0x1B;
    case ';':
        return 0x27;
    case '\'':
        return 0x28;
    case '`':
        return 0x29;
    case '\\':
        return 0x2B;
    case ',':
        return 0x33;
    case '.':
        return 0x34;
    case '/':
        return 0x35;
    case ' ':
        return 0x39;
    case 0x7F:
    case 0x08:
        return 0x0E;
    case '\r':
    case '\n':
        return 0x1C;
    case '\t':
        return 0xA5;
    case 0x1B:
        return 0x01;
    }
    return 0;
}

constexpr int no_key = -3; // a sequence that is no key at all

// Scan code of a modified key reported by its character (the "27;m;c~" and "c;m u" forms), or 0:
// only Tab has variants of its own that a character cannot stand for.
int modified_character_scan(int c, Variant v) {
    if (c != '\t') return 0;
    return v == ctrl ? 0x94 : v == alt ? 0xA5 : v == shift ? 0x0F : 0;
}

// Decodes a CSI sequence whose parameters and final byte are in seq (after ESC "["). The scan
// code, 0 when unknown, or no_key for a cursor position report that came too late for the
// video layer ("CSI row;col R" with a row other than 1; with row 1 it cannot be told from a
// modified F3).
int decode_csi(const unsigned char* seq, int length) {
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    int i = 0;
    if (length == 2 && seq[0] == '[' && seq[1] >= 'A' && seq[1] <= 'E')
        return function_key(seq[1] - 'A' + 1).plain;
    for (; i < length - 1; ++i) {
        unsigned char c = seq[i];
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            if (count <= 4 && params[count - 1] < 1000)
                params[count - 1] = params[count - 1] * 10 + (c - '0');
        } else if (c == ';') {
            if (count == 0) count = 1;
            ++count;
        } else {
            return 0;
        }
    }
    if (count > 4) return 0;
    int final_byte = seq[length - 1];
    if (final_byte == 'R' && count == 2 && params[0] > 1) return no_key;
    Variant v = variant_of(params[1]);
    if (final_byte == '~' && count == 3 && params[0] == 27)
        return modified_character_scan(params[2], v);
    if (final_byte == 'u') return count == 2 ? modified_character_scan(params[0], v) : 0;
    switch (final_byte) {
    case 'A':
        return pick(up, v);
    case 'B':
        return pick(down, v);
    case 'C':
        return pick(right, v);
    case 'D':
        return pick(left, v);
    case 'H':
        return pick(home, v);
    case 'F':
        return pick(end, v);
    case 'E':
        return pick(center, v);
    case 'Z':
        return count == 0 ? 0x0F : 0;
    case 'P':
        return pick(function_key(1), v);
    case 'Q':
        return pick(function_key(2), v);
    case 'R':
        return pick(function_key(3), v);
    case 'S':
        return pick(function_key(4), v);
    case '~':
        switch (params[0]) {
        case 1:
        case 7:
            return pick(home, v);
        case 2:
            return pick(insert, v);
        case 3:
            return pick(del, v);
        case 4:
        case 8:
            return pick(end, v);
        case 5:
            return pick(page_up, v);
        case 6:
            return pick(page_down, v);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return pick(function_key(params[0] - 10), v);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return pick(function_key(params[0] - 11), v);
        case 23:
        case 24:
            return pick(function_key(params[0] - 12), v);
        }
        return 0;
    }
    return 0;
}

int decode_ss3(int c) {
    switch (c) {
    case 'A':
        return up.plain;
    case 'B':
        return down.plain;
    case 'C':
        return right.plain;
    case 'D':
        return left.plain;
    case 'H':
        return home.plain;
    case 'F':
        return end.plain;
    case 'E':
        return center.plain;
    case 'P':
        return function_key(1).plain;
    case 'Q':
        return function_key(2).plain;
    case 'R':
        return function_key(3).plain;
    case 'S':
        return function_key(4).plain;
    }
    return 0;
}

// Called after an ESC was read; returns the first byte to deliver (0 for an extended key, whose
// scan code is queued), or no_key when the sequence is dropped.
int decode_escape() {
    int c = read_byte(escape_wait_ms);
    if (c == -2) return 0x1B;
    if (c == -1) return 0x1B;
    unsigned char seq[32];
    int length = 0;
    auto deliver_raw = [&](void) {
        enqueue(seq, length);
        return 0x1B;
    };
    auto deliver_scan = [&](int scan) {
        unsigned char s = static_cast<unsigned char>(scan);
        enqueue(&s, 1);
        return 0;
    };
    seq[length++] = static_cast<unsigned char>(c);
    if (c == '[') {
        // Parameters and intermediates, then a final byte 0x40-0x7E ("[" once, for "CSI [ A").
        for (;;) {
            int b = read_byte(escape_wait_ms);
            if (b < 0) {
                // A lone Alt-[ when nothing follows.
                if (length == 1) return deliver_scan(alt_scan('['));
                return deliver_raw();
            }
            if (length < static_cast<int>(sizeof seq))
                seq[length++] = static_cast<unsigned char>(b);
            else
                return deliver_raw();
            if (b == '[' && length == 2) continue;
            if (b >= 0x40 && b <= 0x7E) break;
            if (b < 0x20 || b > 0x3F) return deliver_raw();
        }
        int scan = decode_csi(seq + 1, length - 1);
        if (scan == no_key) return no_key;
        return scan ? deliver_scan(scan) : deliver_raw();
    }
    if (c == 'O') {
        int b = read_byte(escape_wait_ms);
        if (b < 0) return deliver_scan(alt_scan('O'));
        seq[length++] = static_cast<unsigned char>(b);
        int scan = decode_ss3(b);
        return scan ? deliver_scan(scan) : deliver_raw();
    }
    int scan = alt_scan(c);
    return scan ? deliver_scan(scan) : deliver_raw();
}

// A character of the host encoding that begins with the byte b (0x80 or above), in the process
// code page: its first byte (the rest queued), or -2 when it is no character or one the code page
// cannot hold. A byte that turns out not to belong to it is read again as the next key.
int from_host_encoding(int b) {
    unsigned char bytes[8] = {static_cast<unsigned char>(b)};
    std::size_t got = 1;
    std::string converted;
    for (;;) {
        KeyText result = key_from_host(bytes, got, converted);
        if (result == KeyText::complete && !converted.empty()) break;
        if (result == KeyText::refused) {
            if (got > 1 && bytes[got - 1] < 0x80) keyboard.held_byte = bytes[got - 1];
            return -2;
        }
        int c = got < sizeof bytes ? read_byte(escape_wait_ms) : -1;
        if (c < 0) return -2;
        bytes[got++] = static_cast<unsigned char>(c);
    }
    enqueue(reinterpret_cast<const unsigned char*>(converted.data() + 1),
            static_cast<int>(converted.size()) - 1);
    return static_cast<unsigned char>(converted[0]);
}

} // namespace

int kbd_char_in() {
    if (!keyboard.decoded.empty()) return keyboard.decoded.pop();
    std::fflush(stdout);
    enter_raw();
    int b;
    for (;;) {
        // A hangup or SIGTERM ended the input: nothing more is read.
        if (keyboard.ending_signal_number != 0) return -1;
        // Keys typed for the group that has taken the terminal are not the shell's.
        if (keyboard.typed_ahead.empty() && !hold_terminal()) return -1;
        b = read_byte(-1);
        if (b == window_changed) {
            if (keyboard.resize_handler.call != nullptr)
                keyboard.resize_handler.call(keyboard.resize_handler.context);
            std::fflush(stdout);
            continue;
        }
        if (b < 0) return -1;
        if (b < 0x80 || !transcoding_active()) break;
        b = from_host_encoding(b);
        if (b >= 0) return b;
        write_all(1, "\a", 1); // a key the code page cannot hold is dropped
    }
    if (b == 0x7F) return 0x08;
    if (b == 0) {
        unsigned char s = 0x02;
        enqueue(&s, 1);
        return 0;
    }
    if (b == 0x1B) {
        int first = decode_escape();
        if (first == no_key) return kbd_char_in();
        return first;
    }
    return b;
}

int kbd_line_in(std::string& line) {
    line.clear();
    std::fflush(stdout);
    restore_now();
    std::string host;
    for (;;) {
        if (!hold_terminal()) return 0;
        // poll is never restarted after a signal: Ctrl-C ends the wait.
        pollfd input{0, POLLIN, 0};
        int r = ::poll(&input, 1, -1);
        if (r < 0 && errno == EINTR) {
            if (interrupted()) return -2;
            continue;
        }
        char c = 0;
        ssize_t n = r < 0 ? -1 : ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (host.empty()) return 0;
            break;
        }
        if (c == '\n') break;
        host += c;
    }
    if (!host.empty() && host.back() == '\r') host.pop_back();
    std::string storage;
    line = text_from_host(host, storage);
    return 1;
}

void kbd_restore_mode() {
    std::fflush(stdout);
    restore_now();
}

bool kbd_is_terminal() {
    return ::isatty(0) != 0;
}

void kbd_push_bytes(const unsigned char* bytes, int count) {
    keyboard.typed_ahead.push(bytes, count);
}

ResizeHandler kbd_set_resize_handler(ResizeHandler handler) {
    ResizeHandler previous = keyboard.resize_handler;
    keyboard.resize_handler = handler;
    keyboard.window_resized = 0;
    return previous;
}

void kbd_restore_at_exit() {
    install_handlers();
}

void kbd_query_mode_changed(const struct termios& before) {
    install_handlers();
    if (keyboard.raw_active != 0) return; // the keyboard's own saved mode is the one to put back
    keyboard.saved_mode = before;
    keyboard.raw_active = raw_by_query;
}

void kbd_query_mode_restored() {
    if (keyboard.raw_active == raw_by_query) keyboard.raw_active = 0;
}

void end_input_on_termination() {
    install_handlers();
    if (keyboard.ending_handlers_installed) return;
    keyboard.ending_handlers_installed = true;
    for (int s : {SIGHUP, SIGTERM}) {
        struct sigaction old_action;
        if (::sigaction(s, nullptr, &old_action) != 0) continue;
        // Ignored when the shell started (nohup): it stays so.
        if (old_action.sa_handler != SIG_DFL && old_action.sa_handler != on_fatal_signal)
            continue;
        install_signal_handler(s, on_ending_signal, SA_RESTART);
    }
}

int termination_signal() {
    return keyboard.ending_signal_number;
}

void begin_ending() {
    keyboard.ending = 1;
    std::fflush(nullptr);
    // A terminal that hung up answers every call with EIO: what the shell and the ATEXIT
    // command write from now on goes to the null device instead of failing.
    int null = -1;
    for (int fd = 0; fd <= 2; ++fd) {
        struct termios mode;
        if (::tcgetattr(fd, &mode) == 0 || errno != EIO) continue;
        if (null < 0) null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) ::dup2(null, fd);
    }
    if (null > 2) ::close(null);
    std::clearerr(stdout);
    std::clearerr(stderr);
}

void end_interactive_by_signal(int signal_number) {
    std::fflush(nullptr);
    on_fatal_signal(signal_number);
    std::_Exit(128 + signal_number);
}

} // namespace vosku
