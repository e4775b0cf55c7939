// The local variables set with `let`, over the environment: looked up, set and listed by name.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/char_tables.h"
#include "base/str_buffer.h"

namespace vosku {

// One local variable: both texts are owned (allocated with malloc); the name is upper case.
struct LocalVar {
    char* name;
    char* value;
    std::size_t room; // bytes of the block `value` points at
};

// Frees a record and its two texts (null: nothing); the local-variable table's release.
void release_hash_value(LocalVar* variable);

// The value of the local variable NAME (ASCII letters upper-cased), else of the environment
// variable NAME, else null. The text stays valid until the variable is changed.
const char* get_variable(const char* name);

// The local variable NAME (ASCII letters upper-cased), or null when there is none: get_variable
// without the environment.
const char* get_local_variable(const char* name);

// A count that changes whenever a local variable that local_variable_generation was asked
// about is set or removed: while it stays, none of theirs has changed.
unsigned long watched_local_variables_generation();

// A count that changes whenever the local variable NAME (upper case) is set or removed, so that
// a value derived from it can be kept until it does. Meant for the few names such values come
// from (COLUMNS, LINES, the prompt's).
unsigned long local_variable_generation(const char* name);

// Sets the local variable NAME (upper-cased) to a copy of `value`; a null value removes it.
// May raise MallocError.
void set_variable(const char* name, const char* value);

// Calls `visit` with every local variable in table order (the listing order of `let`).
void for_each_local_variable(void (*visit)(const LocalVar& variable, void* context), void* context);

// An upper-cased copy of a variable name, on the stack for the usual short names. May raise
// MallocError.
class UpperName {
public:
    explicit UpperName(const char* name) {
        std::size_t length = std::strlen(name);
        text = length < sizeof(inline_text) ? inline_text : heap.emplace(length + 1);
        for (std::size_t i = 0; i <= length; ++i)
            text[i] = static_cast<char>(upper_map[static_cast<unsigned char>(name[i])]);
    }
    const char* get() const { return text; }

private:
    struct HeapBlock {
        char* block = nullptr;
        char* emplace(std::size_t size) {
            block = static_cast<char*>(std::malloc(size));
            if (block == nullptr) throw MallocError();
            return block;
        }
        ~HeapBlock() { std::free(block); }
    };
    char inline_text[128];
    HeapBlock heap;
    char* text;
};

} // namespace vosku
