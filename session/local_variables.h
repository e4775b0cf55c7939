// The local variables set with `let`, over the environment: looked up, set and listed by name,
// and the few values asked for before every line kept until their variable changes.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/char_tables.h"
#include "base/hash.h"
#include "base/str_buffer.h"
#include "platform/environment.h"

namespace vosku {

// One local variable: both texts are owned (allocated with malloc); the name is upper case.
struct LocalVar {
    char* name;
    char* value;
    std::size_t room; // bytes of the block `value` points at
};

// Frees a record and its two texts (null: nothing); the local-variable table's release.
void release_hash_value(LocalVar* variable);

// The variables a session sees by name: its local ones (set with `let`, and by the shell itself:
// CWD, a foreach loop's variable) over the environment. Names are upper-cased.
class LocalVariables {
public:
    // The few values that are asked for before every line and kept between the asks: looked up
    // again only after the variable may have changed (set() here, the environment's generation
    // of the name there).
    enum Kept : int { kept_voskuprompt, kept_prompt, kept_columns, kept_lines, kept_count };

    LocalVariables() = default;
    // Frees every variable.
    ~LocalVariables();
    LocalVariables(const LocalVariables&) = delete;
    LocalVariables& operator=(const LocalVariables&) = delete;

    // The value of the local variable NAME (ASCII letters upper-cased), else of the environment
    // variable NAME, else null. The text stays valid until the variable is changed.
    const char* get(const char* name) const;

    // The local variable NAME, or null when there is none: get() without the environment.
    const char* get_local(const char* name) const;

    // get() of one of the kept names, looked up only when it may have changed since the last
    // call: a local one by set(), an environment one as the environment's generation tells.
    const char* kept(Kept which) {
        const KeptValue& kept_value = kept_[which];
        if (kept_value.known && environment_generation() == environment_seen_)
            return kept_value.value;
        return look_up_kept(which);
    }

    // A count that changes whenever a kept value may have changed (set() of a kept name, a
    // change of the environment): while it stays, every kept value stays.
    unsigned long kept_generation() const { return kept_changes_ + environment_generation(); }

    // Sets the local variable NAME (upper-cased) to a copy of `value`; a null value removes it.
    // May raise MallocError.
    void set(const char* name, const char* value);

    // Calls `visit` with every local variable in table order (the listing order of `let`).
    void for_each(void (*visit)(const LocalVar& variable, void* context), void* context) const;

private:
    const char* look_up_kept(Kept which);

    // A kept value and what it was found with.
    struct KeptValue {
        bool known = false;
        const char* value = nullptr;
        unsigned long environment_seen = 0; // the environment's generation of the name then
    };

    Hash<LocalVar> table_{256};
    KeptValue kept_[kept_count];
    unsigned long environment_seen_ = 0; // the environment's generation when kept_ was checked
    unsigned long kept_changes_ = 0;     // set() calls of kept names
};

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
