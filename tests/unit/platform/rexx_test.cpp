// The REXX binding: results of any length handed back from functions and commands, omitted
// arguments, error flags, the one argument string of a command, results the interpreter allocates.
#include "platform/rexx.h"

#include <dirent.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/signal_guard.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class Rexx : public test_support::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        if (!rexx_available()) GTEST_SKIP() << "built without a REXX interpreter";
    }

    // Runs `source` as a program file; its return code, or 1000 + the start code on failure.
    int run(const std::string& source, int count = 0, const RexxString* arguments = nullptr) {
        write_file("p.cmd", source);
        char own[256];
        RexxString result;
        result.length = sizeof own;
        result.pointer = own;
        short code = -1;
        const long started =
            rexx_start(count, arguments, path("p.cmd").c_str(), "TESTENV", &code, &result);
        last_result.assign(result.pointer != nullptr ? result.pointer : "", result.length);
        result_was_own = result.pointer == own;
        if (!result_was_own) rexx_free(result.pointer);
        return started != 0 ? 1000 + static_cast<int>(started) : code;
    }

    void write_file(const std::string& name, const std::string& text) {
        std::ofstream(path(name)) << text;
    }

    // Closes the descriptors open on the tree's file `name`; how many there were.
    int close_descriptors_of(const std::string& name) {
        int closed = 0;
        DIR* dir = ::opendir("/proc/self/fd");
        if (dir == nullptr) return 0;
        while (const dirent* entry = ::readdir(dir)) {
            std::string link = std::string("/proc/self/fd/") + entry->d_name;
            char target[4096];
            ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, n) == path(name)) {
                ::close(std::atoi(entry->d_name));
                ++closed;
            }
        }
        ::closedir(dir);
        return closed;
    }

    std::string last_result;
    bool result_was_own = false;
    // Regina puts in handlers of its own when a function or an environment is first registered.
    test_support::SignalGuard signals;
};

std::string text_of(const RexxString& s) {
    return s.pointer != nullptr ? std::string(s.pointer, s.length) : std::string("-");
}

// TestText(n, how): n times "x", written into the offered buffer (how "i"), from the handler's
// own storage ("o"), or no text at all ("n").
std::string own_text;
unsigned long test_text(const char*, unsigned long count, const RexxString* arguments, const char*,
                        RexxString* result) {
    if (count < 2) return 1;
    const std::size_t n = std::stoul(text_of(arguments[0]));
    const std::string how = text_of(arguments[1]);
    if (how == "i") {
        std::memset(result->pointer, 'x', n);
        result->length = static_cast<std::uint32_t>(n);
    } else if (how == "o") {
        own_text.assign(n, 'x');
        result->pointer = own_text.data();
        result->length = static_cast<std::uint32_t>(n);
    } else {
        result->pointer = nullptr;
        result->length = 0;
    }
    return 0;
}

// TestArgs(...): the count and each argument, "-" for an omitted one, joined by "|".
unsigned long test_args(const char* name, unsigned long count, const RexxString* arguments,
                        const char*, RexxString* result) {
    own_text = std::string(name) + ":" + std::to_string(count);
    for (unsigned long i = 0; i < count; ++i)
        own_text += "|" + text_of(arguments[i]);
    result->pointer = own_text.data();
    result->length = static_cast<std::uint32_t>(own_text.size());
    return 0;
}

// The environment TESTENV: records each command; "bad..." is flagged as an error; the result
// is "R".
std::string commands;
char r_text[] = "R";
unsigned long test_command(const RexxString& command, unsigned short* flags, RexxString* result) {
    commands += text_of(command) + "\n";
    *flags = command.length >= 3 && std::strncmp(command.pointer, "bad", 3) == 0
                 ? rexx_command_error
                 : rexx_command_ok;
    result->pointer = r_text;
    result->length = 1;
    return 0;
}

void register_all() {
    rexx_register_function("TestText", test_text);
    rexx_register_function("TestArgs", test_args);
    rexx_register_environment("TESTENV", test_command);
}

TEST_F(Rexx, FunctionResultsOfEveryLengthAndOrigin) {
    register_all();
    EXPECT_EQ(rexx_register_function("TestText", test_args), 10u) << "the first handler stays";
    const char* program = "/* */\n"
                          "if TestText(5, 'i') \\== 'xxxxx' then exit 1\n"
                          "if TestText(5, 'o') \\== 'xxxxx' then exit 2\n"
                          "if TestText(256, 'o') \\== copies('x', 256) then exit 3\n"
                          "if TestText(5000, 'o') \\== copies('x', 5000) then exit 4\n"
                          "if TestText(0, 'o') \\== '' then exit 5\n"
                          "if TestArgs('a',, 'ccc') \\== 'TESTARGS:3|a|-|ccc' then exit 6\n"
                          "if testargs() \\== 'TESTARGS:0' then exit 7\n"
                          "exit 0\n";
    EXPECT_EQ(run(program), 0);
}

TEST_F(Rexx, CommandsReachTheirEnvironmentWithFlagsAndResult) {
    register_all();
    EXPECT_EQ(rexx_register_environment("TESTENV", test_command), 10u);
    commands.clear();
    const char* program = "/* */\n"
                          "'good one'\n"
                          "if rc \\== 'R' then exit 8\n"
                          "signal on error\n"
                          "'bad two'\n"
                          "exit 9\n"
                          "error: exit 7\n";
    EXPECT_EQ(run(program), 7);
    EXPECT_EQ(commands, "good one\nbad two\n");
}

TEST_F(Rexx, ArgumentsBecomeOneStringJoinedByBlanks) {
    register_all();
    char a[] = "a";
    char bc[] = "b c";
    RexxString arguments[3];
    arguments[0] = {1, a};
    arguments[1] = {3, bc};
    arguments[2] = {0, bc};
    const char* program = "/* */\n"
                          "if arg() \\= 1 then exit 1\n"
                          "if arg(1) \\== 'a b c ' then exit 2\n"
                          "exit 0\n";
    EXPECT_EQ(run(program, 3, arguments), 0);
    EXPECT_EQ(run("/* */\nexit arg()\n", 0, nullptr), 0);
}

TEST_F(Rexx, ReturnCodesAndResults) {
    register_all();
    EXPECT_EQ(run("/* */\nexit 42\n"), 42);
    EXPECT_TRUE(result_was_own);
    EXPECT_EQ(last_result, "42");
    EXPECT_EQ(run("/* */\nexit -3\n"), -3);
    EXPECT_EQ(run("/* */\nexit 70000\n"), 70000 - 65536) << "cut to 16 bits";

    run("/* */\nexit copies('y', 300)\n");
    EXPECT_FALSE(result_was_own) << "the interpreter's own storage for a long result";
    EXPECT_EQ(last_result, std::string(300, 'y'));
}

void on_signal(int) {}

// Regina installs its handlers when it first starts in a process; ctest runs every test in a
// process of its own.
TEST_F(Rexx, SignalHandlersOfTheCallerSurviveAProgram) {
    struct sigaction mine = {};
    mine.sa_handler = on_signal;
    struct sigaction before[3];
    const int signals[3] = {SIGHUP, SIGINT, SIGTERM};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(::sigaction(signals[i], &mine, &before[i]), 0);
    EXPECT_EQ(run("/* */\nexit 0\n"), 0);
    for (int i = 0; i < 3; ++i) {
        struct sigaction now = {};
        ::sigaction(signals[i], &before[i], &now);
        EXPECT_EQ(now.sa_handler, on_signal) << "signal " << signals[i];
    }
}

TEST_F(Rexx, ProgramsThatCannotRun) {
    char own[256];
    RexxString result{sizeof own, own};
    short code = 0;
    EXPECT_LT(rexx_start(0, nullptr, path("missing.cmd").c_str(), "TESTENV", &code, &result), 0);
    if (result.pointer != own) rexx_free(result.pointer);
    EXPECT_EQ(run("/* */\nsay (\n"), 1000 - 36) << "a syntax error gives its negative number";
    // Regina leaves the file of a program with a syntax error open.
    close_descriptors_of("p.cmd");
}

} // namespace
} // namespace vosku
