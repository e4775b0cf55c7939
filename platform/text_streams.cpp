// Converting streams made with the C library's fopencookie: the stream's own buffer holds text
// of the process code page, and the cookie converts at the host descriptor. ASCII text goes
// between the buffer and the descriptor as it is.
#include "platform/text_streams.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/state_registry.h"
#include "platform/transcode.h"

namespace vosku {
namespace {

struct TextStream {
    int fd = -1;
    bool owns_fd = false;
    bool convert = true; // the text crosses the conversion point
    bool whole = false;  // what is written is held and written with one write at the close
    std::string held;
    std::string write_carry; // a lead byte waiting for its trail byte
    std::string unread;      // host text read but not yet converted
    std::string pending;     // converted text that did not fit into the caller's buffer
    std::size_t pending_used = 0;
    std::string scratch;
    std::string converted;
};

struct Registered {
    std::FILE* stream;
    TextStream* text;
};

// The file's record. Never destroyed: the standard streams are written to while the process
// ends.
struct TextStreams {
    std::vector<Registered> open; // every converting stream, for its descriptor
    // The C library's own standard streams, once converting ones have taken their place.
    std::FILE* own_streams[3] = {nullptr, nullptr, nullptr};
    bool standard_done = false; // transcode_standard_streams has run
};
constinit Lasting<TextStreams> text_streams;

// The C library's own standard streams again, and no converting stream known. The streams that
// were open stay as they are (in a forked child they are the parent's); nothing this process
// read ahead on standard input is kept for the program that comes next: it reads where the
// input stands.
void reset_text_streams() {
    if (text_streams->own_streams[0] != nullptr) {
        stdin = text_streams->own_streams[0];
        stdout = text_streams->own_streams[1];
        stderr = text_streams->own_streams[2];
    }
    *text_streams = TextStreams();
    __fpurge(stdin);
}

const StateRecord streams_record("platform/text_streams", StateScope::platform, reset_text_streams);

std::vector<Registered>& registry() {
    return text_streams->open;
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

ssize_t read_some(int fd, char* buffer, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd, buffer, size);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

// Host text out: held for a stream written whole at its close, else to the descriptor.
bool put_host(TextStream& s, const char* data, std::size_t size) {
    if (!s.whole) return write_all(s.fd, data, size);
    s.held.append(data, size);
    return true;
}

// Converts what is carried plus `data` and writes it; a lead byte at the end stays carried.
bool write_converted(TextStream& s, const char* data, std::size_t size, bool at_end) {
    s.scratch.assign(s.write_carry);
    s.scratch.append(data, size);
    s.converted.clear();
    bool pad = double_byte_to_utf8() && ::isatty(s.fd) == 1;
    std::size_t used = chunk_to_host(s.scratch.data(), s.scratch.size(), s.converted, at_end, pad);
    s.write_carry.assign(s.scratch, used, std::string::npos);
    return put_host(s, s.converted.data(), s.converted.size());
}

ssize_t on_write(void* cookie, const char* data, std::size_t size) {
    auto& s = *static_cast<TextStream*>(cookie);
    bool plain =
        !s.convert || (s.write_carry.empty() && (is_ascii(data, size) || !transcoding_active()));
    bool ok = plain ? put_host(s, data, size) : write_converted(s, data, size, false);
    return ok ? static_cast<ssize_t>(size) : -1;
}

// Hands out converted text kept from an earlier read.
std::size_t take_pending(TextStream& s, char* buffer, std::size_t size) {
    std::size_t n = s.pending.size() - s.pending_used;
    if (n > size) n = size;
    std::memcpy(buffer, s.pending.data() + s.pending_used, n);
    s.pending_used += n;
    if (s.pending_used == s.pending.size()) {
        s.pending.clear();
        s.pending_used = 0;
    }
    return n;
}

ssize_t on_read(void* cookie, char* buffer, std::size_t size) {
    auto& s = *static_cast<TextStream*>(cookie);
    if (size == 0) return 0;
    if (!s.pending.empty()) return static_cast<ssize_t>(take_pending(s, buffer, size));
    bool at_end = false;
    for (;;) {
        if (s.unread.empty()) {
            ssize_t n = read_some(s.fd, buffer, size);
            if (n <= 0) return n;
            std::size_t got = static_cast<std::size_t>(n);
            if (is_ascii(buffer, got) || !transcoding_active()) return n;
            std::size_t kept = 0; // the ASCII before the first other byte is final
            while (static_cast<unsigned char>(buffer[kept]) < 0x80)
                ++kept;
            s.unread.assign(buffer + kept, got - kept);
            if (kept > 0) return static_cast<ssize_t>(kept);
        }
        // A line at a time, so that a change of code page (chcp in a script) holds from the
        // next line on.
        std::size_t line_end = s.unread.find('\n');
        std::size_t piece = line_end == std::string::npos ? s.unread.size() : line_end + 1;
        s.converted.clear();
        std::size_t used = chunk_from_host(s.unread.data(), piece, s.converted, at_end);
        if (used > 0) {
            s.unread.erase(0, used);
            std::size_t n = s.converted.size() < size ? s.converted.size() : size;
            std::memcpy(buffer, s.converted.data(), n);
            if (n < s.converted.size()) s.pending.assign(s.converted, n, std::string::npos);
            return static_cast<ssize_t>(n);
        }
        // Only the first bytes of a character: the rest is still to come.
        s.scratch.resize(size);
        ssize_t n = read_some(s.fd, s.scratch.data(), size);
        if (n < 0) return -1;
        s.unread.append(s.scratch.data(), static_cast<std::size_t>(n));
        at_end = n == 0;
    }
}

int on_close(void* cookie) {
    auto* s = static_cast<TextStream*>(cookie);
    bool ok = s->write_carry.empty() || write_converted(*s, "", 0, true);
    if (s->whole && ok) ok = write_all(s->fd, s->held.data(), s->held.size());
    if (s->owns_fd && ::close(s->fd) != 0) ok = false;
    std::vector<Registered>& streams = registry();
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i].text == s) {
            streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    delete s;
    return ok ? 0 : -1;
}

} // namespace

namespace {

std::FILE* open_cookie_stream(TextStream* text, const char* mode) {
    cookie_io_functions_t functions{};
    functions.read = on_read;
    functions.write = on_write;
    functions.seek = nullptr;
    functions.close = on_close;
    std::FILE* stream = ::fopencookie(text, mode, functions);
    if (stream == nullptr) {
        delete text;
        return nullptr;
    }
    registry().push_back({stream, text});
    return stream;
}

} // namespace

std::FILE* open_text_stream(int fd, const char* mode, bool owns_fd) {
    auto* text = new TextStream;
    text->fd = fd;
    text->owns_fd = owns_fd;
    return open_cookie_stream(text, mode);
}

std::FILE* open_whole_append_stream(int fd, bool convert) {
    auto* text = new TextStream;
    text->fd = fd;
    text->owns_fd = true;
    text->convert = convert;
    text->whole = true;
    return open_cookie_stream(text, "a");
}

int sys_fileno(std::FILE* stream) {
    if (stream == nullptr) return -1;
    for (const Registered& r : registry())
        if (r.stream == stream) return r.text->fd;
    return ::fileno(stream);
}

void transcode_standard_streams() {
    if (text_streams->standard_done || !transcoding_possible()) return;
    text_streams->standard_done = true;
    std::fflush(stdout);
    std::fflush(stderr);
    text_streams->own_streams[0] = stdin;
    text_streams->own_streams[1] = stdout;
    text_streams->own_streams[2] = stderr;
    if (std::FILE* in = open_text_stream(0, "r", false)) stdin = in;
    if (std::FILE* out = open_text_stream(1, "w", false)) stdout = out;
    if (std::FILE* err = open_text_stream(2, "w", false)) {
        std::setvbuf(err, nullptr, _IONBF, 0);
        stderr = err;
    }
}

std::string_view sys_input_ahead(std::FILE* stream) {
    // The C library's read buffer: what lies between its read pointer and its end.
    if (stream->_IO_read_ptr >= stream->_IO_read_end) {
        const int c = getc_unlocked(stream);
        if (c == EOF) return {};
        // The byte just read is still in the buffer: giving it back only steps back over it.
        std::ungetc(c, stream);
    }
    return {stream->_IO_read_ptr, static_cast<std::size_t>(stream->_IO_read_end - stream->_IO_read_ptr)};
}

void sys_input_take(std::FILE* stream, std::size_t count) {
    stream->_IO_read_ptr += count;
}

} // namespace vosku
