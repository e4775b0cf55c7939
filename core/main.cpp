// The shell's entry point.
#include <cstdio>

int main() {
    std::fputs("vosku: the executor is not built yet\n", stderr);
    return 1;
}
