// Signal dispositions put back after a test that changes them.
#pragma once

#include <signal.h>

#include <vector>

namespace vosku::test_support {

// Keeps the disposition of every signal when made and puts them all back when it goes: for tests
// of code that installs handlers or ignores signals for the rest of the process.
class SignalGuard {
public:
    SignalGuard();
    ~SignalGuard();
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    std::vector<struct sigaction> saved_;
};

} // namespace vosku::test_support
