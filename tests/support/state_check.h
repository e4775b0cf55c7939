// A check, run around every unit test, that no test leaves process-wide state behind.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vosku::test_support {

// Process-wide state a test can change and another would then depend on: what every registered
// state record describes (platform/state_registry.h: the environment, the drives and the working
// directory, the code pages, the text conversion, the signal dispositions, the interrupt flag; the
// lead bytes, the options, the message texts, aliases, history and recall list), and the open
// descriptors. Each aspect is held as a text, so that two snapshots compare directly. A session's
// state is in the Session a test makes for itself.
using ProcessState = std::map<std::string, std::string>;
ProcessState process_state();

// Fails a test that ends with the state changed from what it started with, naming each changed
// aspect; and a test suite whose set-up or tear-down of the suite changed it.
class StateCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override;
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override;

private:
    ProcessState suite_start_, test_start_;
    bool reported_in_suite_ = false;
};

} // namespace vosku::test_support
