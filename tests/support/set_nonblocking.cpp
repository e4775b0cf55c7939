// A test helper program: leaves its standard input non-blocking, as some programs leave the
// terminal they ran on, and says so on its standard output once it has.
#include <fcntl.h>

#include <cstdio>

int main() {
    int flags = fcntl(0, F_GETFL);
    if (flags < 0 || fcntl(0, F_SETFL, flags | O_NONBLOCK) != 0 ||
        (fcntl(0, F_GETFL) & O_NONBLOCK) == 0) {
        std::perror("set_nonblocking");
        return 1;
    }
    std::puts("standard input left non-blocking");
    return 0;
}
