// The clipboard on Linux: text kept in the process, mirrored to the desktop through wl-copy,
// wl-paste, xclip or xsel (found on PATH), or sent to the terminal as OSC 52.
#include "platform/clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/state_registry.h"
#include "platform/transcode.h"

namespace vosku {

namespace {

constexpr HAB anchor_handle = 1;
constexpr HMQ queue_handle = 1;
constexpr std::size_t desktop_text_limit = 1 << 20; // bytes taken from a desktop paste
constexpr int tool_timeout_ms = 3000;               // a tool that takes longer is ended

struct ClipboardState {
    HAB anchor = 0;
    bool open = false;
    bool desktop_read = false; // the desktop was asked during this opening
    char* text = nullptr;      // malloc'd, zero-terminated; null when the clipboard is empty
};

// The file's record.
ClipboardState clipboard;

void reset_clipboard() {
    std::free(clipboard.text);
    clipboard = ClipboardState();
}

const StateRecord clipboard_record("platform/clipboard", StateScope::platform, reset_clipboard);

ClipboardState& state() {
    return clipboard;
}

void set_text(char* block) {
    std::free(state().text);
    state().text = block;
}

bool is_set(const char* name) {
    const char* value = sys_getenv(name);
    return value != nullptr && *value != '\0';
}

// A desktop clipboard tool: its name and fixed arguments (never any text).
struct Tool {
    const char* program;
    const char* arguments[3];
};

constexpr Tool wayland_copy = {"wl-copy", {nullptr}};
constexpr Tool wayland_paste = {"wl-paste", {"--no-newline", nullptr}};
constexpr Tool xclip_copy = {"xclip", {"-selection", "clipboard", nullptr}};
constexpr Tool xclip_paste = {"xclip", {"-selection", "clipboard", "-o"}};
constexpr Tool xsel_copy = {"xsel", {"--clipboard", "--input", nullptr}};
constexpr Tool xsel_paste = {"xsel", {"--clipboard", "--output", nullptr}};

// The tool that serves this desktop, with its path; null when none does.
const Tool* find_tool(bool copying, std::string& path) {
    if (is_set("WAYLAND_DISPLAY")) {
        const Tool* tool = copying ? &wayland_copy : &wayland_paste;
        path = host_program_on_path(tool->program);
        if (!path.empty()) return tool;
    }
    if (is_set("DISPLAY")) {
        static const Tool* const copy_tools[] = {&xclip_copy, &xsel_copy};
        static const Tool* const paste_tools[] = {&xclip_paste, &xsel_paste};
        for (const Tool* tool : copying ? copy_tools : paste_tools) {
            path = host_program_on_path(tool->program);
            if (!path.empty()) return tool;
        }
    }
    return nullptr;
}

long now_ms() {
    struct timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Waits for the child until the deadline, then ends it. True when it exited with status 0.
bool reap(pid_t child, long deadline) {
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR) return false;
        if (now_ms() >= deadline) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
            return false;
        }
        struct timespec pause = {0, 2000000};
        ::nanosleep(&pause, nullptr);
    }
}

// Runs a tool in a session of its own (copy tools stay behind to serve the clipboard, away from
// the terminal's signals), with `input` on its standard input or its standard output collected
// into *output; everything else goes to /dev/null. True when it ran and exited with status 0.
bool run_tool(const std::string& path, const Tool& tool, const std::string* input,
              std::string* output) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
    HostEnvironment environment;
    const char* argv[5] = {tool.program};
    for (int i = 0; i < 3 && tool.arguments[i]; ++i)
        argv[i + 1] = tool.arguments[i];
    pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        return false;
    }
    if (child == 0) {
        ::setsid();
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(input ? pipe_ends[0] : null, 0);
        ::dup2(output ? pipe_ends[1] : null, 1);
        ::dup2(null, 2);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD})
            ::signal(sig, SIG_DFL);
        ::execve(path.c_str(), const_cast<char* const*>(argv), environment.envp());
        ::_exit(127);
    }
    long deadline = now_ms() + tool_timeout_ms;
    int ours = input ? pipe_ends[1] : pipe_ends[0];
    ::close(input ? pipe_ends[0] : pipe_ends[1]);
    ::fcntl(ours, F_SETFL, O_NONBLOCK);
    bool complete = true;
    bool full = false; // the output reached its limit: the tool may die writing the rest
    // A tool that stops reading must not end the shell with SIGPIPE.
    struct sigaction ignore = {}, saved = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &saved);
    std::size_t done = 0;
    for (;;) {
        if (input && done == input->size()) break;
        struct pollfd p = {ours, static_cast<short>(input ? POLLOUT : POLLIN), 0};
        long left = deadline - now_ms();
        if (left <= 0) {
            complete = false;
            break;
        }
        int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            complete = false;
            break;
        }
        if (input) {
            ssize_t n = ::write(ours, input->data() + done, input->size() - done);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) {
                complete = false;
                break;
            }
            done += static_cast<std::size_t>(n);
        } else {
            char chunk[4096];
            ssize_t n = ::read(ours, chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) break;
            std::size_t room = desktop_text_limit - output->size();
            std::size_t got = static_cast<std::size_t>(n);
            output->append(chunk, got < room ? got : room);
            if (output->size() >= desktop_text_limit) {
                full = true;
                break;
            }
        }
    }
    ::sigaction(SIGPIPE, &saved, nullptr);
    ::close(ours);
    bool succeeded = reap(child, complete ? deadline : 0);
    return complete && (succeeded || full);
}

// "\e]52;c;<base64>\a" on standard output.
void send_to_terminal(const std::string& text) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string sequence = "\033]52;c;";
    sequence.reserve(sequence.size() + (text.size() + 2) / 3 * 4 + 1);
    std::size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(text[i]) << 16 |
                     static_cast<unsigned char>(text[i + 1]) << 8 |
                     static_cast<unsigned char>(text[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            sequence += digits[(v >> shift) & 63];
    }
    if (i < text.size()) {
        unsigned v = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) v |= static_cast<unsigned char>(text[i + 1]) << 8;
        sequence += digits[(v >> 18) & 63];
        sequence += digits[(v >> 12) & 63];
        sequence += i + 1 < text.size() ? digits[(v >> 6) & 63] : '=';
        sequence += '=';
    }
    sequence += '\a';
    std::fwrite(sequence.data(), 1, sequence.size(), stdout);
    std::fflush(stdout);
}

void mirror_to_desktop(const char* text) {
    std::string storage;
    std::string host(text_to_host(text, storage));
    std::string path;
    const Tool* tool = find_tool(true, path);
    if (tool && run_tool(path, *tool, &host, nullptr)) return;
    if (sys_isatty(stdout)) send_to_terminal(host);
}

// The desktop clipboard's text into the clipboard, when a tool reads one.
void read_desktop() {
    std::string path;
    const Tool* tool = find_tool(false, path);
    if (tool == nullptr) return;
    std::string host;
    if (!run_tool(path, *tool, nullptr, &host)) return;
    std::string storage;
    std::string_view text =
        text_from_host(std::string_view(host.data(), ::strnlen(host.data(), host.size())), storage);
    char* block = static_cast<char*>(std::malloc(text.size() + 1));
    if (block == nullptr) return;
    std::memcpy(block, text.data(), text.size());
    block[text.size()] = '\0';
    set_text(block);
}

bool usable(HAB hab) {
    return hab != 0 && hab == state().anchor && state().open;
}

} // namespace

HAB WinInitialize(ULONG) {
    state().anchor = anchor_handle;
    return anchor_handle;
}

HMQ WinCreateMsgQueue(HAB, long) {
    return queue_handle;
}

APIRET DosAllocSharedMem(void** block, const char* name, ULONG size, ULONG) {
    if (block == nullptr) return ERROR_INVALID_PARAMETER;
    *block = nullptr;
    if (name != nullptr || size == 0) return ERROR_INVALID_PARAMETER;
    *block = std::malloc(size);
    return *block ? NO_ERROR : ERROR_NOT_ENOUGH_MEMORY;
}

bool WinOpenClipbrd(HAB hab) {
    if (hab == 0 || hab != state().anchor || state().open) return false;
    state().open = true;
    state().desktop_read = false;
    return true;
}

bool WinSetClipbrdOwner(HAB hab, HWND) {
    return usable(hab);
}

bool WinEmptyClipbrd(HAB hab) {
    if (!usable(hab)) return false;
    set_text(nullptr);
    return true;
}

bool WinSetClipbrdData(HAB hab, void* data, ULONG format, ULONG format_info) {
    char* block = static_cast<char*>(data);
    if (!usable(hab) || format != CF_TEXT || format_info != CFI_POINTER || block == nullptr) {
        std::free(block);
        return false;
    }
    set_text(block);
    state().desktop_read = true; // what the desktop holds now is this text
    mirror_to_desktop(block);
    return true;
}

bool WinQueryClipbrdFmtInfo(HAB hab, ULONG format, ULONG* format_info) {
    if (!usable(hab) || format != CF_TEXT) return false;
    if (!state().desktop_read) {
        state().desktop_read = true;
        read_desktop();
    }
    if (state().text == nullptr) return false;
    if (format_info) *format_info = CFI_POINTER;
    return true;
}

const char* WinQueryClipbrdData(HAB hab, ULONG format) {
    ULONG info = 0;
    if (!WinQueryClipbrdFmtInfo(hab, format, &info)) return nullptr;
    return state().text;
}

bool WinCloseClipbrd(HAB hab) {
    if (!usable(hab)) return false;
    state().open = false;
    return true;
}

HAB clipboard_anchor() {
    return state().anchor;
}

} // namespace vosku
