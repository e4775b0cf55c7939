/* Runs a program the given number of times, its output discarded, and prints the peak resident
   memory in KiB of each run. Started from this small program, not from a large interpreter, so
   that the pages of the parent that a child holds before its exec do not count.
   Usage: peak RUNS [-i INPUT] PROGRAM ARGS...; with -i every run reads INPUT from its start. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    int runs = atoi(argv[1]);
    const char* input = NULL;
    int program = 2;
    if (strcmp(argv[2], "-i") == 0) {
        if (argc < 5) return 2;
        input = argv[3];
        program = 4;
    }
    for (int i = 0; i < runs; ++i) {
        pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            if (input != NULL) {
                int in = open(input, O_RDONLY);
                if (in < 0) _exit(126);
                dup2(in, 0);
            }
            execv(argv[program], argv + program);
            _exit(127);
        }
        int status;
        struct rusage usage;
        if (wait4(pid, &status, 0, &usage) != pid) return 1;
        printf("%ld\n", usage.ru_maxrss);
    }
    return 0;
}
