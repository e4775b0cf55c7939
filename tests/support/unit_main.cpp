// The unit tests' main: the process starts as the shell's own start-up leaves it, from a known
// environment, and every test is checked for process state it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/char_tables.h"
#include "editor/keysets.h"
#include "platform/init.h"
#include "tests/support/state_check.h"

extern char** environ;

namespace {

// Variables of the user's session that would change what the code under test does: the shell's
// own (VOSKU...), the command processor's, the locale, and the desktop's (so no test reaches the
// user's clipboard or opens a window).
bool is_session_variable(const std::string& name) {
    static const char* const names[] = {"CMD_NOARGCONV",   "COMSPEC", "LC_ALL",
                                        "LC_CTYPE",        "DISPLAY", "WAYLAND_DISPLAY",
                                        "XDG_CONFIG_HOME", "CDPATH"};
    for (const char* n : names)
        if (name == n) return true;
    return name.rfind("VOSKU", 0) == 0;
}

void known_environment() {
    std::vector<std::string> remove;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string name(*entry, std::strcspn(*entry, "="));
        if (is_session_variable(name)) remove.push_back(name);
    }
    for (const std::string& name : remove)
        ::unsetenv(name.c_str());
    ::setenv("LANG", "C", 1);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    known_environment();
    vosku::platform_init();
    if (vosku::build_char_tables() != 0 || !vosku::install_keyset("vosku")) {
        std::fputs("unit_tests: the start-up state could not be made\n", stderr);
        return 2;
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new vosku::test_support::StateCheck);
    return RUN_ALL_TESTS();
}
