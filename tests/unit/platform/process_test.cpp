// Starting programs: exit statuses, signals, the working directory and environment of a child,
// pipes through the command processor both ways, the overlay start and the interrupt handler.
#include "platform/process.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "tests/support/signal_guard.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class Process : public test_support::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        // A stand-in command processor: "/C" and the line, run by sh.
        make_file("comspec", "#!/bin/sh\n[ \"$1\" = /C ] && shift\nexec /bin/sh -c \"$*\"\n");
        ::chmod(path("comspec").c_str(), 0755);
        map_d();
        set_env("COMSPEC", "D:\\comspec");
        set_env("PATH", "C:\\usr\\bin;C:\\bin");
    }

    int sh(const char* script) {
        const char* argv[] = {"sh", "-c", script, nullptr};
        return sys_spawn("C:\\bin\\sh", argv);
    }

    // The shell's own dispositions (ignore_job_control_signals) last only for the test.
    test_support::SignalGuard signals;
};

TEST_F(Process, ExitStatusesAndSignals) {
    EXPECT_EQ(sh("exit 0"), 0);
    EXPECT_EQ(sh("exit 3"), 3);
    EXPECT_EQ(sh("kill -TERM $$"), 128 + SIGTERM);
    EXPECT_EQ(sh("kill -STOP $$; exit 7"), 7); // a stopped child is continued
    const char* argv[] = {"x", nullptr};
    EXPECT_EQ(sys_spawn("no-such-program", argv), -1);
    EXPECT_EQ(sys_last_error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sys_spawn("sh", argv), 0) << "a name is searched along PATH";
    make_file("plain-script", "exit 6\n"); // no "#!" line: run by /bin/sh
    ::chmod(path("plain-script").c_str(), 0755);
    EXPECT_EQ(sys_spawn("D:\\plain-script", argv), 6);
}

TEST_F(Process, ChildWorkingDirectoryEnvironmentAndSignals) {
    make_dir("Sub");
    ASSERT_EQ(sys_chdir("sub"), NO_ERROR);
    set_env("HOME", "D:\\Sub");
    ignore_job_control_signals();
    for (int s : {SIGTSTP, SIGTTIN, SIGTTOU, SIGQUIT, SIGPIPE}) {
        struct sigaction now;
        ::sigaction(s, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << "signal " << s << " in the shell";
    }
    EXPECT_EQ(sh("pwd > out; echo \"$PATH|$HOME|$VOSKU_CODEPAGE\" >> out;"
                 " grep SigIgn /proc/$$/status >> out"),
              0);
    std::string out = read_file(path("Sub/out"));
    std::string expected = path("Sub") + "\n/usr/bin:/bin|" + path("Sub") + "|850\nSigIgn:\t";
    ASSERT_EQ(out.substr(0, expected.size()), expected);
    unsigned long long ignored = std::stoull(out.substr(expected.size()), nullptr, 16);
    for (int s : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE})
        EXPECT_EQ(ignored & (1ull << (s - 1)), 0u) << "signal " << s << " ignored in the child";
}

TEST_F(Process, HostProgramsGetHostPaths) {
    make_dir("sub");
    const char* argv[] = {"sh",    "-c",   "printf '%s %s' \"$1\" \"$2\" > out", "sh", "D:\\sub\\x",
                          "a\\.b", nullptr};
    EXPECT_EQ(spawn_host_program("sh", argv), 0);
    EXPECT_EQ(read_file(path("out")), path("sub/x") + " a\\.b");
    EXPECT_EQ(sys_spawn("sh", argv), 0); // unchanged for our own programs
    EXPECT_EQ(read_file(path("out")), "D:\\sub\\x a\\.b");

    // Wildcard words become the names they match, as the program's runtime made them on OS/2.
    make_file("sub/b.c");
    make_file("sub/A.C");
    make_file("sub/.h.c");
    make_file("sub/lit*ral");
    make_file("sub/literal");
    const char* globs[] = {"sh",      "-c",           "printf '[%s]' \"$@\" > out",
                           "sh",      "sub\\*.c",     "sub/?.zz",
                           "sub\\.*", "sub\\lit*ral", nullptr};
    EXPECT_EQ(spawn_host_program("sh", globs), 0);
    EXPECT_EQ(read_file(path("out")), "[sub/A.C][sub/b.c][sub/?.zz][sub/.h.c][sub/lit*ral]");
    set_env("CMD_NOARGCONV", "1");
    EXPECT_EQ(spawn_host_program("sh", globs), 0);
    EXPECT_EQ(read_file(path("out")), "[sub\\*.c][sub/?.zz][sub\\.*][sub\\lit*ral]");
}

TEST_F(Process, PipesBothWays) {
    std::FILE* in = sys_popen("echo hello; echo world", "rt");
    ASSERT_NE(in, nullptr);
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "hello\n");
    ASSERT_NE(std::fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "world\n");
    EXPECT_EQ(std::fgets(line, sizeof line, in), nullptr);
    EXPECT_EQ(sys_pclose(in), 0);

    std::FILE* out = sys_popen("cat > written; exit 5", "w");
    ASSERT_NE(out, nullptr);
    std::fputs("to the child\n", out);
    EXPECT_EQ(sys_pclose(out), 5);
    EXPECT_EQ(read_file(path("written")), "to the child\n");

    // A child holds none of the shell's other pipe ends (else a reader would never see the end).
    std::FILE* first = sys_popen("cat", "w");
    ASSERT_NE(first, nullptr);
    std::string fd = "/proc/self/fd/" + std::to_string(fileno(first));
    char target[64] = {};
    ASSERT_GT(::readlink(fd.c_str(), target, sizeof target - 1), 0);
    std::string probe = "readlink /proc/$$/fd/" + std::to_string(fileno(first)) + "; true";
    std::FILE* second = sys_popen(probe.c_str(), "r");
    ASSERT_NE(second, nullptr);
    std::string seen;
    while (std::fgets(line, sizeof line, second))
        seen += line;
    EXPECT_EQ(seen.find(target), std::string::npos) << seen;
    EXPECT_EQ(sys_pclose(second), 0);
    EXPECT_EQ(sys_pclose(first), 0);

    EXPECT_EQ(sys_pclose(stdin), -1);
    EXPECT_EQ(sys_popen("x", "a"), nullptr);
    set_env("COMSPEC", "D:\\missing");
    set_env("PATH", "D:\\");
    EXPECT_EQ(sys_popen("echo x", "r"), nullptr);
    EXPECT_EQ(sys_last_error(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Process, WritingToAPipeWhoseReaderHasEndedFailsWithoutEndingTheShell) {
    ignore_job_control_signals();
    std::FILE* out = sys_popen("exit 3", "w");
    ASSERT_NE(out, nullptr);
    std::string block(65536, 'x');
    bool failed = false;
    for (int i = 0; i < 64 && !failed; ++i)
        failed = std::fwrite(block.data(), 1, block.size(), out) != block.size() ||
                 std::fflush(out) != 0;
    EXPECT_TRUE(failed);
    EXPECT_EQ(sys_pclose(out), 3);
}

TEST_F(Process, OverlayStart) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const char* argv[] = {"sh", "-c", "exit 4", nullptr};
        sys_execvp("sh.exe", argv);
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(WEXITSTATUS(status), 4);
    const char* argv[] = {"nothing", nullptr};
    EXPECT_EQ(sys_execvp("no-such-program", argv), ERROR_FILE_NOT_FOUND);
}

TEST_F(Process, InterruptHandlerOnlySetsTheFlag) {
    install_interrupt_handler();
    ASSERT_FALSE(interrupted());
    ::raise(SIGINT);
    EXPECT_TRUE(interrupted());
    clear_interrupt();
    EXPECT_FALSE(interrupted());
}

} // namespace
} // namespace vosku
