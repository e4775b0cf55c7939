// A test helper program: runs a program the way `make run` typed at a job-control shell does.
// This process stands in for the shell: it puts a job in a process group of its own, makes that
// group the terminal's foreground group and waits for it. The job's first process stands in for
// make: it keeps the default dispositions, so a Ctrl-C or Ctrl-Z that reached the job's group
// would end or stop it, and it runs the program as its child and ends with its status. Like the
// shell, this process takes the terminal back when the job stops or ends, and also on SIGUSR1.
// It says on standard output what happened and ends with the job's status.
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t asked_to_take = 0;

void on_usr1(int) {
    asked_to_take = 1;
}

void take_terminal() {
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &old);
    tcsetpgrp(0, getpgrp());
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

int status_of(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// The job's first process: once the job has the terminal (a byte on `ready`), starts the
// program and waits for it, as make does.
[[noreturn]] void run_job(int ready, char** program) {
    char byte;
    while (read(ready, &byte, 1) < 0) {}
    close(ready);
    pid_t child = fork();
    if (child == 0) {
        execv(program[0], program);
        _exit(127);
    }
    int wait_status = 0;
    while (waitpid(child, &wait_status, 0) < 0) {}
    _exit(status_of(wait_status));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: job_parent program [arguments]\n", stderr);
        return 2;
    }
    int ready[2];
    if (pipe(ready) != 0) return 2;
    pid_t job = fork();
    if (job == 0) {
        close(ready[1]);
        setpgid(0, 0);
        run_job(ready[0], argv + 1);
    }
    close(ready[0]);
    setpgid(job, job);
    {
        sigset_t block, old;
        sigemptyset(&block);
        sigaddset(&block, SIGTTOU);
        sigprocmask(SIG_BLOCK, &block, &old);
        tcsetpgrp(0, job);
        sigprocmask(SIG_SETMASK, &old, nullptr);
    }
    if (write(ready[1], "", 1) != 1) return 2;
    close(ready[1]);
    struct sigaction action {};
    action.sa_handler = on_usr1;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr); // no SA_RESTART: the wait below returns for it

    for (;;) {
        int wait_status = 0;
        pid_t done = waitpid(job, &wait_status, WUNTRACED);
        if (done == job && WIFSTOPPED(wait_status)) {
            take_terminal();
            std::printf("\r\njob stopped\r\n");
            std::fflush(stdout);
            continue;
        }
        if (done == job) {
            take_terminal();
            std::printf("\r\njob ended: %d\r\n", status_of(wait_status));
            return status_of(wait_status);
        }
        if (asked_to_take) {
            asked_to_take = 0;
            take_terminal();
            std::printf("\r\nshell took the terminal\r\n");
            std::fflush(stdout);
        }
    }
}
