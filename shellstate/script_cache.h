// The script cache: command words found to be "#!" scripts and their interpreter commands.
#pragma once

#include "base/hash.h"

namespace vosku {

// The texts are owned (malloc).
struct ScriptCache {
    char* key;         // the command word exactly as typed
    char* interpreter; // the interpreter command read from the script's first line
    char* path;        // the script's full path ("X:/dir/name"), where the word found it
};

// Frees the texts and the record (the table's release); null does nothing.
void release_hash_value(ScriptCache* record);

// The global 1024-bucket table, keyed case-sensitively.
Hash<ScriptCache>& script_cache();

// Takes ownership of `word`, `interpreter` and `path` (malloc'd): replaces any record under the
// same key. Raises MallocError (after freeing the texts) when the record cannot be made.
void script_cache_store(char* word, char* interpreter, char* path);

// The record for `word` (exact), or null.
const ScriptCache* script_cache_lookup(const char* word);

// Removes and releases the record for `word`, if there is one.
void script_cache_forget(const char* word);

// Releases every record.
void script_cache_clear();

} // namespace vosku
