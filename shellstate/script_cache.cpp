// The script cache of "#!" scripts found by the command rewriting.
#include "shellstate/script_cache.h"

#include <cstdlib>

#include "base/str_buffer.h"
#include "platform/state_registry.h"

namespace vosku {

void release_hash_value(ScriptCache* record) {
    if (record == nullptr) return;
    std::free(record->key);
    std::free(record->interpreter);
    std::free(record->path);
    std::free(record);
}

namespace {

// The scripts found along SCRIPTPATH and their interpreters, for the process (`cache` lists
// them, `rehash` empties them).
Hash<ScriptCache> scripts(1024);

void reset_script_cache() {
    scripts.clear(true);
}

const StateRecord script_cache_record("shellstate/script_cache", StateScope::program,
                                      reset_script_cache);

} // namespace

Hash<ScriptCache>& script_cache() {
    return scripts;
}

void script_cache_store(char* word, char* interpreter, char* path) {
    auto* record = static_cast<ScriptCache*>(std::malloc(sizeof(ScriptCache)));
    if (record == nullptr || word == nullptr || interpreter == nullptr || path == nullptr) {
        std::free(word);
        std::free(interpreter);
        std::free(path);
        std::free(record);
        throw MallocError();
    }
    record->key = word;
    record->interpreter = interpreter;
    record->path = path;
    script_cache().remove(word, true);
    if (script_cache().insert(record->key, record) != 0) {
        release_hash_value(record);
        throw MallocError();
    }
}

const ScriptCache* script_cache_lookup(const char* word) {
    return script_cache().find(word);
}

void script_cache_forget(const char* word) {
    script_cache().remove(word, true);
}

void script_cache_clear() {
    script_cache().clear(true);
}

} // namespace vosku
