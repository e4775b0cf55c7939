// Terminal test and window size of a stream.
#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace vosku {

bool sys_isatty(std::FILE* stream) {
    if (stream == nullptr) return false;
    int fd = fileno(stream);
    return fd >= 0 && ::isatty(fd) == 1;
}

bool console_size(std::FILE* stream, int* columns, int* lines) {
    if (stream == nullptr) stream = stdout;
    int fd = fileno(stream);
    if (fd < 0 || ::isatty(fd) != 1) return false;
    struct winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
    if (size.ws_col == 0 || size.ws_row == 0) return false;
    if (columns != nullptr) *columns = size.ws_col;
    if (lines != nullptr) *lines = size.ws_row;
    return true;
}

} // namespace vosku
