// A test helper program: takes the terminal for a process group of its own and ends without
// giving it back, as a program killed while it held the terminal does.
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main() {
    signal(SIGTTOU, SIG_IGN);
    if (setpgid(0, 0) != 0 || tcsetpgrp(0, getpid()) != 0) {
        std::perror("leave_terminal");
        return 1;
    }
    std::puts("terminal taken");
    return 0;
}
