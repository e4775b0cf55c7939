// The registry of the process's state records (state_registry.h).
#include "platform/state_registry.h"

namespace vosku {
namespace {

// The last record registered; constant-initialised, so a record of any file can register itself
// during static initialisation, whatever the order of the files.
constinit const StateRecord* newest = nullptr;

} // namespace

StateRecord::StateRecord(const char* name, StateScope scope, Reset reset,
                         Describe describe) noexcept
    : name_(name), scope_(scope), reset_(reset), describe_(describe), next_(newest) {
    newest = this;
}

const StateRecord* first_state_record() noexcept {
    return newest;
}

void reset_state(StateScope scope) {
    for (const StateRecord* record = newest; record != nullptr; record = record->next())
        if (record->scope() == scope) record->reset();
}

void reset_all_state() {
    for (const StateRecord* record = newest; record != nullptr; record = record->next())
        record->reset();
}

} // namespace vosku
