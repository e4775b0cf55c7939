// cmd.exe's entry point.
#include <cstdio>

int main() {
    std::fputs("cmd.exe: not built yet\n", stderr);
    return 1;
}
