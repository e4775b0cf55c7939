// One state record put back by its name (record_reset.h).
#include "tests/support/record_reset.h"

#include <cstring>

#include "platform/state_registry.h"

namespace vosku::test_support {

bool reset_record(const char* name) {
    for (const StateRecord* record = first_state_record(); record != nullptr;
         record = record->next())
        if (std::strcmp(record->name(), name) == 0) {
            record->reset();
            return true;
        }
    return false;
}

} // namespace vosku::test_support
