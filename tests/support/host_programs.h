// The host's programs on a test's PATH, and how long a test waits on this machine.
//
// A test must never run a vosku or cmd.exe installed on the machine (a package in /usr/bin, a
// `make install` in /usr/local/bin) in place of the built ones. So the PATH of script cases and
// terminal tests names no system directory: it names a private directory of symbolic links to
// every program of the system's directories except those two.
#pragma once

#include <filesystem>
#include <string>

namespace vosku_test {

// The system's program directories the links are made from: VOSKU_TEST_SYSTEM_PATH, else
// "/usr/local/bin:/usr/bin:/bin". A directory put first there (holding copies that look
// installed) shows whether any test finds them.
std::string system_path();

// True for a name the links leave out: vosku and cmd.exe in any letter case.
bool is_own_program(const std::string& name);

// Makes a fresh directory (mode 755) of links to the programs of `path` (the first of each name,
// as a search along `path` finds it), without the own programs; an empty path when it cannot be
// made. The caller removes it.
std::filesystem::path make_host_programs(const std::string& path);

// VOSKU_TEST_TIMEOUT_SCALE: a factor for every time limit of the tests (a number above 0; 1 when
// unset or not such a number), for a machine slower or busier than the limits allow for.
double timeout_scale();

} // namespace vosku_test
