// Signal dispositions put back after a test that changes them.
#include "tests/support/signal_guard.h"

namespace vosku::test_support {

SignalGuard::SignalGuard() : saved_(NSIG) {
    for (int s = 1; s < NSIG; ++s)
        ::sigaction(s, nullptr, &saved_[s]);
}

SignalGuard::~SignalGuard() {
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &saved_[s], nullptr);
}

} // namespace vosku::test_support
