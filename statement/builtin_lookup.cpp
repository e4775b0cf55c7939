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

// Short ASCII words looked up lately and their answers, in slots chosen by their length and first
// two bytes: a statement's command word is asked about by the rewriting pass and again by the
// statement loop, and a script asks about the same few words again and again. Only installing a
// table changes the answers, and it forgets these.
struct LastLookup {
    char word[16];
    int length = -1;
    bool ignore_case = false;
    const Command* command = nullptr;
};
constexpr int lookup_slots = 32;
LastLookup last_lookups[lookup_slots];

LastLookup& slot_of(TextSpan word) {
    unsigned key = static_cast<unsigned>(word.length);
    for (int i = 0; i < 2 && i < word.length; ++i)
        key = key * 131u + static_cast<unsigned char>(word.text[i]);
    return last_lookups[(key * 2654435761u) >> 27]; // the top five bits: 0..31
}

bool is_short_ascii(TextSpan word) {
    if (word.length <= 0 || word.length >= static_cast<int>(sizeof(LastLookup::word))) return false;
    for (int i = 0; i < word.length; ++i)
        if (static_cast<unsigned char>(word.text[i]) >= 0x80) return false;
    return true;
}

} // namespace

void install_builtin_table(std::span<const Command> table) {
    installed = table;
    builtin_hash.clear(false);
    builtin_hash_filled = false;
    for (LastLookup& last : last_lookups)
        last = LastLookup();
}

const Command* find_builtin(TextSpan word, bool ignore_case) {
    fill_builtin_table();
    // Only short ASCII words are stored, so equal bytes are such a word too.
    LastLookup& last = slot_of(word);
    if (word.length == last.length && ignore_case == last.ignore_case) {
        int i = 0;
        while (i < word.length && word.text[i] == last.word[i])
            ++i;
        if (i == word.length) return last.command;
    }
    const Command* command = ignore_case ? builtin_hash.find_nocase(word) : builtin_hash.find(word);
    if (is_short_ascii(word)) {
        std::memcpy(last.word, word.text, static_cast<std::size_t>(word.length));
        last.length = word.length;
        last.ignore_case = ignore_case;
        last.command = command;
    }
    return command;
}

const Command* lookup_builtin(TextSpan word) {
    return find_builtin(word, option_ignore_cases != 0);
}

} // namespace vosku
