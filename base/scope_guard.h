// ScopeGuard: runs an action when the scope that holds it is left, by a return or an exception.
#pragma once

#include <exception>
#include <utility>

namespace vosku {

// Runs `action` once, when destroyed: state changed for the length of a scope is put back on
// every path out of it. An exception the action raises goes on to the caller when the scope was
// left normally; when the scope is being left by an exception already, the action's own is
// dropped so that the first one goes on (two at once would end the program).
template <class Action> class ScopeGuard {
public:
    explicit ScopeGuard(Action action)
        : action_(std::move(action)), exceptions_(std::uncaught_exceptions()) {}
    ~ScopeGuard() noexcept(false) {
        if (std::uncaught_exceptions() == exceptions_) {
            action_();
            return;
        }
        try {
            action_();
        } catch (...) {
            // The exception leaving the scope is the one to report.
        }
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Action action_;
    int exceptions_; // exceptions in flight when the scope was entered
};

} // namespace vosku
