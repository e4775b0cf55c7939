// The local variables set with `let`: their table over the environment, read and changed by name.
#include "session/local_variables.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/char_tables.h"
#include "base/hash.h"
#include "platform/environment.h"

namespace vosku {

namespace {

Hash<LocalVar>& table() {
    static Hash<LocalVar> variables(256);
    return variables;
}

char* duplicate(const char* text) {
    char* copy = strdup(text);
    if (copy == nullptr) throw MallocError();
    return copy;
}

} // namespace

void release_hash_value(LocalVar* variable) {
    if (variable == nullptr) return;
    std::free(variable->name);
    std::free(variable->value);
    std::free(variable);
}

const char* get_variable(const char* name) {
    UpperName upper(name);
    if (const LocalVar* local = table().find(upper.get())) return local->value;
    return sys_getenv(upper.get());
}

namespace {

// The names whose changes are counted, and their counts.
struct WatchedName {
    std::string name;
    unsigned long changes;
};
std::vector<WatchedName> watched_names;
unsigned long local_changes = 0;

} // namespace

unsigned long watched_local_variables_generation() {
    return local_changes;
}

unsigned long local_variable_generation(const char* name) {
    for (const WatchedName& watched : watched_names)
        if (watched.name == name) return watched.changes;
    watched_names.push_back({name, 0});
    return 0;
}

const char* get_local_variable(const char* name) {
    UpperName upper(name);
    const LocalVar* local = table().find(upper.get());
    return local != nullptr ? local->value : nullptr;
}

void set_variable(const char* name, const char* value) {
    UpperName upper(name);
    for (WatchedName& watched : watched_names)
        if (watched.name[0] == upper.get()[0] && watched.name == upper.get()) {
            ++watched.changes;
            ++local_changes;
        }
    if (value == nullptr) {
        table().remove(upper.get(), true);
        return;
    }
    // A variable already set keeps its record and takes the new value, in the place a new
    // record would take; a value that fits where the old one was is written over it.
    const std::size_t size = std::strlen(value) + 1;
    if (LocalVar* local = table().find_to_front(upper.get())) {
        if (size > local->room) {
            char* copy = duplicate(value);
            std::free(local->value);
            local->value = copy;
            local->room = size;
            return;
        }
        std::memmove(local->value, value, size);
        return;
    }
    char* copy = duplicate(value);
    auto* record = static_cast<LocalVar*>(std::malloc(sizeof(LocalVar)));
    if (record == nullptr) {
        std::free(copy);
        throw MallocError();
    }
    record->name = nullptr;
    record->value = copy;
    record->room = size;
    try {
        record->name = duplicate(upper.get());
    } catch (...) {
        release_hash_value(record);
        throw;
    }
    if (table().insert(record->name, record) != 0) {
        release_hash_value(record);
        throw MallocError();
    }
}

void for_each_local_variable(void (*visit)(const LocalVar& variable, void* context),
                             void* context) {
    for (HashIterator it(table()); it.node() != nullptr; it.next())
        visit(*static_cast<const LocalVar*>(it.node()->value), context);
}

} // namespace vosku
