// fetch_line: one line of a file or pipe, "^" + line end joining the next line.
#include "base/fetch_line.h"

#include "base/char_tables.h"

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

bool fetch_line(char* buffer, int size, std::FILE* stream) {
    if (buffer == nullptr || size <= 0) return false;
    if (stream == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    TextReader in(stream);
    char* p = buffer;
    // Leaves room for the terminator and one byte more, as the line's limit is size - 2.
    char* const last = size >= 2 ? buffer + size - 2 : buffer;
    for (;;) {
        int c = in.get();
        if (c == EOF) break;
        if (c == '\n') {
            *p = '\0';
            return true;
        }
        if (c == '^') {
            int after = in.get();
            if (after == '\n') {
                // Joined: the next byte is stored as it is, whatever it is.
                c = in.get();
                if (c == EOF) break;
            } else if (after != EOF) {
                in.unget(after);
            }
        }
        if (p >= last) break;
        *p++ = static_cast<char>(c);
        if (is_lead_byte(c)) {
            // The trail byte is stored without being looked at for "^" (nor for a line end).
            int trail = in.raw();
            if (trail == EOF) break;
            if (p >= last) break;
            *p++ = static_cast<char>(trail);
        }
    }
    *p = '\0';
    return false;
}

} // namespace vosku
