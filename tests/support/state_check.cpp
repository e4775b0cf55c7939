// A check, run around every unit test, that no test leaves process-wide state behind.
#include "tests/support/state_check.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/state_registry.h"

namespace vosku::test_support {
namespace {

std::string descriptors() {
    std::string out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return "<unknown>";
    std::vector<int> fds;
    while (const dirent* entry = ::readdir(dir)) {
        int fd = std::atoi(entry->d_name);
        // Leaves out "." and ".." and the descriptor opendir itself holds, which exists only while
        // this function runs and is no leftover of a test.
        if (entry->d_name[0] != '.' && fd != ::dirfd(dir)) fds.push_back(fd);
    }
    ::closedir(dir);
    std::sort(fds.begin(), fds.end());
    for (int fd : fds) {
        char target[4096];
        std::string link = "/proc/self/fd/" + std::to_string(fd);
        // readlink adds no terminating null, so the string below is built from the returned
        // length.
        ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        out += std::to_string(fd) + "->" + (n > 0 ? std::string(target, n) : "?") + " ";
    }
    return out;
}

// The lines of `after` not in `before`, each marked "+", and those gone, marked "-".
std::string changed_lines(const std::string& before, const std::string& after) {
    // Lines are compared by presence, not position. With "A=1", "B=2" before and "A=1", "B=3"
    // after, the result is "- B=2" and "+ B=3", and a changed variable thus shows both its values.
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    };
    std::vector<std::string> a = lines(before), b = lines(after);
    std::string out;
    for (const std::string& line : a)
        if (std::find(b.begin(), b.end(), line) == b.end()) out += "\n    - " + line;
    for (const std::string& line : b)
        if (std::find(a.begin(), a.end(), line) == a.end()) out += "\n    + " + line;
    return out;
}

// What changed between two snapshots, one aspect per line; empty when nothing did.
std::string differences(const ProcessState& before, const ProcessState& after) {
    std::string out;
    for (const auto& [aspect, value] : before) {
        auto it = after.find(aspect);
        if (it == after.end() || it->second == value) continue;
        if (value.find('\n') != std::string::npos || it->second.find('\n') != std::string::npos)
            out += "  " + aspect + ":" + changed_lines(value, it->second) + "\n";
        else
            out += "  " + aspect + ": was \"" + value + "\", now \"" + it->second + "\"\n";
    }
    return out;
}

} // namespace

ProcessState process_state() {
    ProcessState state;
    // Every record that tells what a test could change in it.
    for (const StateRecord* record = first_state_record(); record != nullptr;
         record = record->next())
        if (record->described()) state[record->name()] = record->describe();
    // What no record holds: the kernel's table of the process's descriptors. (What a session
    // changes is in the Session a test makes for itself.)
    state["descriptors"] = descriptors();
    return state;
}

void StateCheck::OnTestSuiteStart(const ::testing::TestSuite&) {
    // Google Test calls this before SetUpTestSuite, so what the suite's shared set-up changes is
    // measured against this snapshot.
    suite_start_ = process_state();
    reported_in_suite_ = false;
}

void StateCheck::OnTestStart(const ::testing::TestInfo&) {
    test_start_ = process_state();
}

void StateCheck::OnTestEnd(const ::testing::TestInfo& test) {
    // By now the fixture has been torn down and destroyed, so guards held as its members or as
    // locals of the test have already put their state back.
    std::string changed = differences(test_start_, process_state());
    if (changed.empty()) return;
    // Remembered for OnTestSuiteEnd, which would otherwise report the same change a second time
    // and blame the suite's set-up or tear-down.
    reported_in_suite_ = true;
    ADD_FAILURE() << test.test_suite_name() << "." << test.name()
                  << " left process state changed:\n"
                  << changed;
}

void StateCheck::OnTestSuiteEnd(const ::testing::TestSuite& suite) {
    if (reported_in_suite_) return; // the test that changed it is named already
    // Reached only when each test left the state as it found it, so a difference across the whole
    // suite must come from the code around the tests.
    std::string changed = differences(suite_start_, process_state());
    if (!changed.empty())
        ADD_FAILURE() << "the set-up or tear-down of test suite " << suite.name()
                      << " left process state changed:\n"
                      << changed;
}

} // namespace vosku::test_support
