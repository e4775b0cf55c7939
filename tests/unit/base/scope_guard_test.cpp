// ScopeGuard: the action runs on every way out of the scope, and an exception leaving the scope
// is never replaced by (or doubled with) one the action raises.
#include "base/scope_guard.h"

#include <gtest/gtest.h>

namespace vosku {
namespace {

struct First {};
struct Second {};

int leave(bool throw_first, int& runs) {
    ScopeGuard guard([&] { ++runs; });
    if (throw_first) throw First();
    return 1;
}

TEST(ScopeGuard, RunsOnReturnAndOnException) {
    int runs = 0;
    EXPECT_EQ(leave(false, runs), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_THROW(leave(true, runs), First);
    EXPECT_EQ(runs, 2);
}

TEST(ScopeGuard, ActionFailureReachesTheCallerOnlyWhenNothingElseIsLeaving) {
    auto failing_action = [] { throw Second(); };
    EXPECT_THROW({ ScopeGuard guard(failing_action); }, Second);
    // While First leaves the scope, Second is dropped: First goes on and nothing terminates.
    EXPECT_THROW(
        {
            ScopeGuard guard(failing_action);
            throw First();
        },
        First);
    // A guard made in a destructor that runs while First leaves is left normally itself: its
    // action's exception reaches that destructor's own handler.
    struct CleansUp {
        bool& caught;
        ~CleansUp() {
            try {
                ScopeGuard guard([] { throw Second(); });
            } catch (const Second&) {
                caught = true;
            }
        }
    };
    bool caught = false;
    EXPECT_THROW(
        {
            CleansUp cleans_up{caught};
            throw First();
        },
        First);
    EXPECT_TRUE(caught);
}

} // namespace
} // namespace vosku
