// fetch_line: one line of a file or pipe, "^" + line end joining the next line.
#include "core/fetch_line.h"

#include "base/char_tables.h"

namespace vosku {

bool fetch_line(char* buffer, int size, std::FILE* stream) {
    if (buffer == nullptr || size <= 0) return false;
    if (stream == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    char* p = buffer;
    // Leaves room for the terminator and one byte more, as the line's limit is size - 2.
    char* const last = size >= 2 ? buffer + size - 2 : buffer;
    for (;;) {
        int c = std::fgetc(stream);
        if (c == EOF) break;
        if (c == '\n') {
            *p = '\0';
            return true;
        }
        if (c == '^') {
            int after = std::fgetc(stream);
            if (after == '\n') {
                // Joined: the next byte is stored as it is, whatever it is.
                c = std::fgetc(stream);
                if (c == EOF) break;
            } else if (after != EOF) {
                std::ungetc(after, stream);
            }
        }
        if (p >= last) break;
        *p++ = static_cast<char>(c);
        if (is_lead_byte(c)) {
            // The trail byte is stored without being looked at for "^" (nor for a line end).
            int trail = std::fgetc(stream);
            if (trail == EOF) break;
            if (p >= last) break;
            *p++ = static_cast<char>(trail);
        }
    }
    *p = '\0';
    return false;
}

} // namespace vosku
