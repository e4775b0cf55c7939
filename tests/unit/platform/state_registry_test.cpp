// The registry of state records: every record found once, by its name; a scope's reset puts
// back that scope's records alone.
#include "platform/state_registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vosku {
namespace {

int platform_resets = 0;
int program_resets = 0;

const StateRecord platform_test_record("test/platform_record", StateScope::platform,
                                       [] { ++platform_resets; });
const StateRecord program_test_record("test/program_record", StateScope::program,
                                      [] { ++program_resets; });

TEST(StateRegistry, EveryRecordOnceByItsName) {
    std::set<std::string> names;
    int platform_records = 0;
    for (const StateRecord* record = first_state_record(); record != nullptr;
         record = record->next()) {
        const std::string name = record->name();
        EXPECT_TRUE(names.insert(name).second) << name << " registered twice";
        EXPECT_NE(name.find('/'), std::string::npos) << name << ": folder/file";
        if (record->scope() == StateScope::platform && name.rfind("platform/", 0) == 0)
            ++platform_records;
    }
    EXPECT_TRUE(names.count("test/platform_record") == 1 && names.count("test/program_record"));
    EXPECT_TRUE(names.count("platform/drives") == 1 && names.count("platform/environment") == 1);
    EXPECT_GE(platform_records, 20);
}

// In a child of its own: resetting puts back every record of the process.
TEST(StateRegistry, AScopeResetsItsRecordsAlone) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        reset_state(StateScope::platform);
        bool ok = platform_resets == 1 && program_resets == 0;
        reset_state(StateScope::program);
        ok = ok && platform_resets == 1 && program_resets == 1;
        reset_all_state();
        ok = ok && platform_resets == 2 && program_resets == 2;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
} // namespace vosku
