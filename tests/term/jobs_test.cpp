// Job control, as a user of the shell started by a job-control shell (`make run`) meets it:
// Ctrl-Z gives the prompt back, jobs, fg and bg, background programs that read the terminal are
// stopped instead of taking the editor's keys, and the parent never stops or sees a signal.
#include "tests/term/terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace vosku_test {
namespace {

TermSetup under_a_job() {
    TermSetup s;
    s.parent = {VOSKU_TEST_JOB_PARENT};
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=$$ "};
    return s;
}

long long now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The shell ends on `exit`, and the job that started it (the parent's make) ends with it,
// having neither stopped nor seen a signal.
void exit_cleanly(Terminal& t) {
    t.type("exit\r");
    EXPECT_EQ(t.wait_exit(), 0) << t.screen();
    EXPECT_TRUE(t.wait_for("job ended: 0")) << t.screen();
    EXPECT_EQ(t.screen().find("job stopped"), std::string::npos) << t.screen();
    EXPECT_TRUE(t.in_line_mode());
}

// The process id in a row "[n] 12345" or "[n]+ 12345 Stopped ..." found on the screen after
// `prefix`; 0 when there is none.
long number_after(const std::string& screen, const std::string& prefix) {
    const std::size_t at = screen.find(prefix);
    if (at == std::string::npos) return 0;
    return std::strtol(screen.c_str() + at + prefix.size(), nullptr, 10);
}

// Waits until the process is stopped (state T in /proc).
bool process_stopped(long pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    for (int i = 0; i < 500; ++i) {
        if (std::FILE* f = std::fopen(path.c_str(), "r")) {
            char text[512] = {};
            const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
            std::fclose(f);
            const char* end = std::strrchr(text, ')');
            if (n > 0 && end != nullptr && end[1] == ' ' && end[2] == 'T') return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool process_gone(long pid) {
    for (int i = 0; i < 100; ++i) {
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(TermJobs, CtrlZGivesThePromptBackAndFgContinuesTheLine) {
    Terminal t(under_a_job());
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("sleep 30\r");
    ASSERT_TRUE(t.wait_foreground("sleep")) << t.screen();
    const long long pressed = now_ms();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("[1]+ Stopped  sleep 30\n$")) << t.screen();
    EXPECT_LT(now_ms() - pressed, 500) << t.screen();
    EXPECT_TRUE(t.cursor_rows_are({"$ sleep 30", "^Z", "[1]+ Stopped  sleep 30", "$"}))
        << t.screen();

    t.type("jobs\r");
    EXPECT_TRUE(t.cursor_rows_are({"$ jobs", "[1]+ Stopped  sleep 30", "$"})) << t.screen();

    // fg: the line again in the foreground; Ctrl-C reaches it and ends it, not the shell.
    t.type("fg\r");
    EXPECT_TRUE(t.cursor_rows_are({"$ fg", "sleep 30", ""})) << t.screen();
    ASSERT_TRUE(t.wait_foreground("sleep")) << t.screen();
    t.send("\x03");
    EXPECT_TRUE(t.cursor_rows_are({"sleep 30", "^C", "$"})) << t.screen();
    t.type("jobs\r");
    EXPECT_TRUE(t.cursor_rows_are({"$ jobs", "$"})) << t.screen();
    t.type("fg\r");
    EXPECT_TRUE(t.wait_for("fg: No such job.")) << t.screen();
    exit_cleanly(t);
}

TEST(TermJobs, BgLetsAStoppedLineFinishAndItsEndIsReported) {
    Terminal t(under_a_job());
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("sleep 1 ; echo slept\r");
    ASSERT_TRUE(t.wait_foreground("sleep")) << t.screen();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("[1]+ Stopped  sleep 1 ; echo slept")) << t.screen();
    t.type("bg\r");
    EXPECT_TRUE(t.wait_for("[1]+ sleep 1 ; echo slept &\n")) << t.screen();
    ASSERT_TRUE(t.wait_for("$ slept\n")) << t.screen(); // written after the prompt
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the line's end after its echo
    t.type("\r");
    EXPECT_TRUE(t.wait_for("[1]+ Done  sleep 1 ; echo slept\n$")) << t.screen();

    // A background statement: its number and process id at once, its end (with the status of
    // a failure) before the next prompt once it has ended.
    t.type("sh -c \"sleep 0.3; exit 2\" &\r");
    ASSERT_TRUE(t.wait_for("&\n[1] ")) << t.screen();
    const long pid = number_after(t.screen(), "[1] ");
    EXPECT_GT(pid, 0) << t.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    t.type("\r");
    EXPECT_TRUE(t.wait_for("[1]+ Exit 2  sh -c \"sleep 0.3; exit 2\"\n$")) << t.screen();
    t.type("jobs\r");
    EXPECT_TRUE(t.cursor_rows_are({"$ jobs", "$"})) << t.screen();
    exit_cleanly(t);
}

// A program in the background that reads the terminal is stopped by the system; every key typed
// meanwhile reaches the editor. Brought to the foreground it reads them.
TEST(TermJobs, BackgroundReaderIsStoppedAndTakesNoKeys) {
    Terminal t(under_a_job());
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("cat &\r");
    ASSERT_TRUE(t.wait_for("&\n[1] ")) << t.screen();
    const long pid = number_after(t.screen(), "[1] ");
    ASSERT_GT(pid, 0) << t.screen();
    t.type("echo one\r");
    EXPECT_TRUE(t.wait_for("\none\n")) << t.screen();
    t.type("echo abcdef\r");
    EXPECT_TRUE(t.wait_for("$ echo abcdef\nabcdef\n")) << t.screen();
    // Stopped by its read (told before the first prompt after that), as jobs lists it.
    ASSERT_TRUE(process_stopped(pid));
    t.type("jobs\r");
    EXPECT_TRUE(t.wait_for("$ jobs\n[1]+ Stopped (tty input)  cat\n$")) << t.screen();
    EXPECT_EQ(t.screen().find("SYS1041"), std::string::npos) << t.screen();

    t.type("fg 1\r");
    ASSERT_TRUE(t.wait_for("$ fg 1\ncat\n")) << t.screen();
    ASSERT_TRUE(t.wait_foreground("cat")) << t.screen();
    t.send("to cat\r");
    EXPECT_TRUE(t.cursor_rows_are({"cat", "to cat", "to cat", ""})) << t.screen();
    t.send("\x04"); // end of input: cat ends
    t.type("jobs\r");
    EXPECT_TRUE(t.cursor_rows_are({"$ jobs", "$"})) << t.screen();
    exit_cleanly(t);
}

// A full-screen program stopped with Ctrl-Z comes back with its screen.
TEST(TermJobs, VimStoppedAndBroughtBack) {
    Terminal t(under_a_job());
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("vim -u NONE -i NONE -N x\r");
    ASSERT_TRUE(t.wait_for("\"x\" [New]")) << t.screen();
    t.type("iwritten in vim\x1b");
    ASSERT_TRUE(t.wait_for("written in vim")) << t.screen();
    t.type("\x1a"); // vim reads it as a key, and stops itself
    ASSERT_TRUE(t.wait_for("[1]+ Stopped  vim -u NONE -i NONE -N x\n")) << t.screen();
    EXPECT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("echo at the prompt\r");
    EXPECT_TRUE(t.wait_for("\nat the prompt\n")) << t.screen();

    t.type("fg\r");
    EXPECT_TRUE(t.wait_for("written in vim")) << t.screen();
    EXPECT_EQ(t.screen().find("at the prompt"), std::string::npos) << t.screen();
    t.type(":q!\r");
    EXPECT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("jobs\r");
    EXPECT_TRUE(t.cursor_rows_are({"$ jobs", "$"})) << t.screen();
    exit_cleanly(t);
}

// exit with a stopped job warns once; the next exit ends the shell, and the stopped job is hung
// up rather than left stopped with nobody to continue it.
TEST(TermJobs, ExitWithAStoppedJobWarnsOnce) {
    Terminal t(under_a_job());
    ASSERT_TRUE(t.wait_for("$ ")) << t.screen();
    t.type("sleep 30\r");
    ASSERT_TRUE(t.wait_foreground("sleep")) << t.screen();
    t.send("\x1a");
    ASSERT_TRUE(t.wait_for("Stopped  sleep 30")) << t.screen();
    t.type("jobs -l\r");
    ASSERT_TRUE(t.wait_for("jobs -l\n[1]+ ")) << t.screen();
    const long pid = number_after(t.screen(), "jobs -l\n[1]+ ");
    ASSERT_GT(pid, 0) << t.screen();
    t.type("exit\r");
    EXPECT_TRUE(t.cursor_rows_are({"$ exit", "There are stopped jobs.", "$"})) << t.screen();
    // Another line in between: the warning comes again.
    t.type("echo x\r");
    t.type("exit\r");
    EXPECT_TRUE(t.cursor_rows_are({"$ exit", "There are stopped jobs.", "$"})) << t.screen();
    exit_cleanly(t);
    EXPECT_TRUE(process_gone(pid));
}

} // namespace
} // namespace vosku_test
