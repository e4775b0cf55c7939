// The console video services on an xterm-like terminal.
//
// Output produced: "\e[2 q" (steady block cursor), "\e[4 q" (steady underline cursor), "\e[0 q"
// (the terminal's default cursor, at exit), "\e[6n" (cursor position report request), "\e[nS"
// (scroll up n lines). Answer accepted: "\e[row;colR".
#include "platform/video.h"

#include "platform/keyboard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/state_registry.h"

namespace vosku {
namespace {

constexpr int report_wait_ms = 200;
constexpr int unanswered_limit = 3;

// The file's record.
struct Video {
    bool shape_changed = false; // the cursor shape is to be reset at exit
    // The handler that resets it is registered with the C library, which no reset takes back.
    bool exit_handler_registered = false;
    // A terminal that left three requests in a row unanswered is not asked again.
    int unanswered_in_a_row = 0;
};
Video video;

void reset_video() {
    const bool registered = video.exit_handler_registered;
    video = Video();
    video.exit_handler_registered = registered;
}

const StateRecord video_record("platform/video", StateScope::platform, reset_video);

bool output_is_terminal() {
    return ::isatty(1) != 0;
}

void reset_shape() {
    if (!video.shape_changed) return;
    std::fputs("\033[0 q", stdout);
    std::fflush(stdout);
}

} // namespace

int vio_set_cur_type(int start, int end, int /*width*/, int /*attr*/) {
    if (!output_is_terminal()) return 1;
    if (!video.shape_changed) {
        video.shape_changed = true;
        if (!video.exit_handler_registered) std::atexit(reset_shape);
        video.exit_handler_registered = true;
    }
    // A shape that starts in the lower half of the cell is an underline, any other a block.
    bool lower_half;
    if (start < 0)
        lower_half = start <= -50;
    else
        lower_half = end > 0 && start * 2 >= end;
    std::fputs(lower_half ? "\033[4 q" : "\033[2 q", stdout);
    return 0;
}

int vio_get_cur_pos(int* row, int* column) {
    if (!output_is_terminal() || !kbd_is_terminal() ||
        video.unanswered_in_a_row >= unanswered_limit)
        return 1;
    struct termios saved;
    if (::tcgetattr(0, &saved) != 0) return 1;
    struct termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // From before the first change on, a signal that ends the shell puts the mode back.
    kbd_query_mode_changed(saved);
    ::tcsetattr(0, TCSANOW, &raw);
    std::fflush(stdout);
    const char request[] = "\033[6n";
    if (::write(1, request, sizeof request - 1) < 0) {
        ::tcsetattr(0, TCSANOW, &saved);
        kbd_query_mode_restored();
        return 1;
    }
    // Bytes before the answer are keys typed ahead: every one goes back to the keyboard, in
    // order, however many arrive (a paste of any length).
    std::string other;
    std::string answer; // from an ESC that may begin the report
    int result = 1;
    for (;;) {
        struct pollfd p = {0, POLLIN, 0};
        int r = ::poll(&p, 1, report_wait_ms);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        unsigned char chunk[256];
        ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        ssize_t i = 0;
        for (; i < n && result != 0; ++i) {
            const char b = static_cast<char>(chunk[i]);
            if (answer.empty()) {
                if (b == '\033')
                    answer += b;
                else
                    other += b;
                continue;
            }
            answer += b;
            int r0 = 0, c0 = 0;
            if (b == 'R' && std::sscanf(answer.c_str(), "\033[%d;%dR", &r0, &c0) == 2) {
                *row = r0 - 1;
                *column = c0 - 1;
                result = 0;
                answer.clear();
                break;
            }
            bool inside = b == '[' || b == ';' || (b >= '0' && b <= '9');
            if (!inside) {
                // Not a position report: the bytes were a key sequence.
                other += answer;
                answer.clear();
            }
        }
        if (result == 0) {
            // What came after the answer in the same read is typed ahead as well.
            other.append(reinterpret_cast<const char*>(chunk) + i + 1,
                         static_cast<std::size_t>(n - i - 1));
            break;
        }
    }
    // An answer begun and never finished was typed.
    other += answer;
    ::tcsetattr(0, TCSANOW, &saved);
    kbd_query_mode_restored();
    // In the terminal's normal mode Enter arrives as a line feed; the keyboard expects Enter.
    if ((saved.c_lflag & ICANON) != 0 && (saved.c_iflag & ICRNL) != 0)
        for (char& c : other)
            if (c == '\n') c = '\r';
    kbd_push_bytes(reinterpret_cast<const unsigned char*>(other.data()),
                   static_cast<int>(other.size()));
    video.unanswered_in_a_row = result == 0 ? 0 : video.unanswered_in_a_row + 1;
    return result;
}

int vio_scroll_up(int /*top*/, int /*left*/, int /*bottom*/, int /*right*/, int lines,
                  const unsigned char* /*cell*/) {
    if (!output_is_terminal() || lines <= 0) return 1;
    std::fprintf(stdout, "\033[%dS", lines);
    return 0;
}

int vio_get_mode(int* columns, int* rows) {
    struct winsize size;
    if (::ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return 1;
    *columns = size.ws_col;
    *rows = size.ws_row;
    return 0;
}

} // namespace vosku
