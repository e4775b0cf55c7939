// The local variables set with `let`: their table over the environment, read and changed by name.
#include "session/local_variables.h"

#include <cstdlib>
#include <cstring>

#include "base/char_tables.h"
#include "base/hash.h"
#include "platform/environment.h"

namespace vosku {

namespace {

char* duplicate(const char* text) {
    char* copy = strdup(text);
    if (copy == nullptr) throw MallocError();
    return copy;
}

// The names of LocalVariables::Kept, in its order (upper case).
constexpr const char* kept_names[LocalVariables::kept_count] = {"VOSKUPROMPT", "PROMPT", "COLUMNS",
                                                                "LINES"};

} // namespace

void release_hash_value(LocalVar* variable) {
    if (variable == nullptr) return;
    std::free(variable->name);
    std::free(variable->value);
    std::free(variable);
}

LocalVariables::~LocalVariables() {
    table_.clear(true);
}

const char* LocalVariables::get(const char* name) const {
    UpperName upper(name);
    if (const LocalVar* local = table_.find(upper.get())) return local->value;
    return sys_getenv(upper.get());
}

const char* LocalVariables::get_local(const char* name) const {
    UpperName upper(name);
    const LocalVar* local = table_.find(upper.get());
    return local != nullptr ? local->value : nullptr;
}

const char* LocalVariables::look_up_kept(Kept which) {
    // While the environment stays as it was, only set() can change a kept value, and it forgets
    // the one it changes; after a change of the environment each name's own generation tells.
    const unsigned long environment_now = environment_generation();
    if (environment_now != environment_seen_) {
        environment_seen_ = environment_now;
        for (int i = 0; i < kept_count; ++i)
            if (kept_[i].known && kept_[i].environment_seen != variable_generation(kept_names[i]))
                kept_[i].known = false;
    }
    KeptValue& kept_value = kept_[which];
    if (!kept_value.known) {
        kept_value.environment_seen = variable_generation(kept_names[which]);
        kept_value.value = get(kept_names[which]);
        kept_value.known = true;
    }
    return kept_value.value;
}

void LocalVariables::set(const char* name, const char* value) {
    UpperName upper(name);
    const char* key = upper.get();
    for (int i = 0; i < kept_count; ++i)
        if (kept_names[i][0] == key[0] && kept_names[i][1] == key[1] &&
            std::strcmp(kept_names[i], key) == 0) {
            kept_[i].known = false;
            ++kept_changes_;
        }
    if (value == nullptr) {
        table_.remove(upper.get(), true);
        return;
    }
    // A variable already set keeps its record and takes the new value, in the place a new
    // record would take; a value that fits where the old one was is written over it.
    const std::size_t size = std::strlen(value) + 1;
    if (LocalVar* local = table_.find_to_front(upper.get())) {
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
    if (table_.insert(record->name, record) != 0) {
        release_hash_value(record);
        throw MallocError();
    }
}

void LocalVariables::for_each(void (*visit)(const LocalVar& variable, void* context),
                              void* context) const {
    for (HashIterator it(table_); it.node() != nullptr; it.next())
        visit(*static_cast<const LocalVar*>(it.node()->value), context);
}

} // namespace vosku
