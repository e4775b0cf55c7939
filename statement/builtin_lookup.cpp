// The installed built-in table and the hash table its entries are looked up in.
#include "statement/builtin_lookup.h"

#include <cstring>

#include "base/hash.h"
#include "base/options.h"

namespace vosku {

// The hash holds the static entries themselves: releasing one frees nothing.
void release_hash_value(Command*) {}

namespace {

std::span<const Command> installed;
Hash<Command> builtin_hash(512);
bool builtin_hash_filled = false;

} // namespace

std::span<const Command> installed_builtins() {
    return installed;
}

void fill_builtin_table() {
    if (builtin_hash_filled) return;
    builtin_hash_filled = true;
    for (const Command& command : installed)
        builtin_hash.insert(command.name, const_cast<Command*>(&command));
}

namespace {

// The last short ASCII word looked up and its answer: a statement's command word is asked about
// by the rewriting pass and again by the statement loop. Only installing a table changes the
// answers, and it forgets this one.
struct LastLookup {
    char word[16];
    int length = -1;
    bool ignore_case = false;
    const Command* command = nullptr;
};
LastLookup last_lookup;

bool is_short_ascii(TextSpan word) {
    if (word.length <= 0 || word.length >= static_cast<int>(sizeof last_lookup.word)) return false;
    for (int i = 0; i < word.length; ++i)
        if (static_cast<unsigned char>(word.text[i]) >= 0x80) return false;
    return true;
}

} // namespace

void install_builtin_table(std::span<const Command> table) {
    installed = table;
    builtin_hash.clear(false);
    builtin_hash_filled = false;
    last_lookup = LastLookup();
}

const Command* find_builtin(TextSpan word, bool ignore_case) {
    fill_builtin_table();
    // Only short ASCII words are stored, so equal bytes are such a word too.
    if (word.length == last_lookup.length && ignore_case == last_lookup.ignore_case) {
        int i = 0;
        while (i < word.length && word.text[i] == last_lookup.word[i])
            ++i;
        if (i == word.length) return last_lookup.command;
    }
    const Command* command = ignore_case ? builtin_hash.find_nocase(word) : builtin_hash.find(word);
    if (is_short_ascii(word)) {
        std::memcpy(last_lookup.word, word.text, static_cast<std::size_t>(word.length));
        last_lookup.length = word.length;
        last_lookup.ignore_case = ignore_case;
        last_lookup.command = command;
    }
    return command;
}

const Command* lookup_builtin(TextSpan word) {
    return find_builtin(word, option_ignore_cases != 0);
}

} // namespace vosku
