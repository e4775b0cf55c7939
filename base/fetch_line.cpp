// fetch_line: one line of a file or pipe, "^" + line end joining the next line.
#include "base/fetch_line.h"

#include <cstring>
#include <string_view>

#include "base/char_tables.h"
#include "platform/text_streams.h"

namespace vosku {

namespace {

// Reads a stream as text mode does, "\r\n" being one line end, with a look-ahead of up to two
// bytes that goes back into the stream when the reader is done.
class TextReader {
public:
    explicit TextReader(std::FILE* source) : stream(source) {}
    ~TextReader() {
        while (count > 0)
            std::ungetc(pending[--count], stream);
    }
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The next byte as it stands, or EOF. The shell has one thread: the stream is read without
    // taking its lock for every byte.
    int raw() { return count > 0 ? pending[--count] : getc_unlocked(stream); }
    // The next byte with "\r\n" read as "\n".
    int get() {
        int c = raw();
        if (c == '\r') {
            int after = raw();
            if (after == '\n') return '\n';
            if (after != EOF) unget(after);
        }
        return c;
    }
    // Makes c the next byte read (c is never EOF).
    void unget(int c) { pending[count++] = c; }

private:
    std::FILE* stream;
    int pending[2];
    int count = 0;
};

} // namespace

namespace {

// The reading both readers share. With `whole`, a line longer than the buffer is read on to its
// end (its first bytes kept) and answered too_long; without it the reading stops there. An
// unfinished last line is answered `line` here; fetch_line turns that into no line.
struct LineScan {
    LineRead result;
    bool unfinished; // the input ended before a line end
};

LineScan scan_line(char* buffer, int size, std::FILE* stream, bool whole, int* line_ends) {
    TextReader in(stream);
    char* p = buffer;
    // Leaves room for the terminator and one byte more, as the line's limit is size - 2.
    char* const last = size >= 2 ? buffer + size - 2 : buffer;
    bool any = false; // a byte of this line was read
    bool cut = false; // the line did not fit
    auto store = [&](int c) {
        if (cut) return;
        if (p >= last) {
            cut = true;
            return;
        }
        *p++ = static_cast<char>(c);
    };
    auto line_end = [&]() {
        if (line_ends != nullptr) ++*line_ends;
    };
    for (;;) {
        int c = in.get();
        if (c == EOF) break;
        any = true;
        if (c == '\n') {
            line_end();
            *p = '\0';
            return {cut ? LineRead::too_long : LineRead::line, false};
        }
        if (c == '^') {
            int after = in.get();
            if (after == '\n') {
                // Joined: the next byte is stored as it is, whatever it is.
                line_end();
                c = in.get();
                if (c == EOF) break;
                if (c == '\n') line_end();
            } else if (after != EOF) {
                in.unget(after);
            }
        }
        store(c);
        if (cut && !whole) break;
        if (is_lead_byte(c)) {
            // The trail byte is stored without being looked at for "^" (nor for a line end).
            int trail = in.raw();
            if (trail == EOF) break;
            store(trail);
            if (cut && !whole) break;
        }
    }
    *p = '\0';
    if (cut) return {LineRead::too_long, false};
    return {any ? LineRead::line : LineRead::end, true};
}

} // namespace

bool fetch_line(char* buffer, int size, std::FILE* stream) {
    if (buffer == nullptr || size <= 0) return false;
    if (stream == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    const LineScan scan = scan_line(buffer, size, stream, false, nullptr);
    return scan.result == LineRead::line && !scan.unfinished;
}

namespace {

// Takes the next line at once when it lies whole in the stream's buffer and holds nothing the
// byte reader would treat apart ("^", "\r", a lead byte): the line end found with memchr, the
// bytes copied as the byte reader stores them. False, with nothing read, otherwise.
bool take_plain_line(char* buffer, int size, std::FILE* stream, int* line_ends,
                     LineRead& result) {
    const std::string_view ahead = sys_input_ahead(stream);
    const char* const start = ahead.data();
    const void* end = ahead.empty() ? nullptr : std::memchr(start, '\n', ahead.size());
    if (end == nullptr) return false;
    const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - start);
    if (std::memchr(start, '^', length) != nullptr || std::memchr(start, '\r', length) != nullptr)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (is_lead_byte(static_cast<unsigned char>(start[i]))) return false;
    const std::size_t limit = size >= 2 ? static_cast<std::size_t>(size - 2) : 0;
    const std::size_t stored = length < limit ? length : limit;
    std::memcpy(buffer, start, stored);
    buffer[stored] = '\0';
    sys_input_take(stream, length + 1);
    if (line_ends != nullptr) ++*line_ends;
    result = length > limit ? LineRead::too_long : LineRead::line;
    return true;
}

} // namespace

LineRead read_line(char* buffer, int size, std::FILE* stream, int* line_ends) {
    if (buffer == nullptr || size <= 0) return LineRead::end;
    if (stream == nullptr) {
        buffer[0] = '\0';
        return LineRead::end;
    }
    LineRead result;
    if (take_plain_line(buffer, size, stream, line_ends, result)) return result;
    return scan_line(buffer, size, stream, true, line_ends).result;
}

LineRead read_line_by_bytes(char* buffer, int size, std::FILE* stream, int* line_ends) {
    if (buffer == nullptr || size <= 0) return LineRead::end;
    if (stream == nullptr) {
        buffer[0] = '\0';
        return LineRead::end;
    }
    return scan_line(buffer, size, stream, true, line_ends).result;
}

} // namespace vosku
