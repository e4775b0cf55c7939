// The installed built-in table and the hash table its entries are looked up in.
#include "statement/builtin_lookup.h"

#include <cstring>

#include "base/options.h"

namespace vosku {

void release_hash_value(Command*) {}

BuiltinLookup::BuiltinLookup(std::span<const Command> table) : installed_(table) {}

BuiltinLookup::~BuiltinLookup() {
    hash_.clear(false);
}

void BuiltinLookup::fill() {
    filled_ = true;
    for (const Command& command : installed_)
        hash_.insert(command.name, const_cast<Command*>(&command));
}

BuiltinLookup::LastLookup& BuiltinLookup::slot_of(TextSpan word) {
    unsigned key = static_cast<unsigned>(word.length);
    for (int i = 0; i < 2 && i < word.length; ++i)
        key = key * 131u + static_cast<unsigned char>(word.text[i]);
    return last_lookups_[(key * 2654435761u) >> 27]; // the top five bits: 0..31
}

namespace {

bool is_short_ascii(TextSpan word, int room) {
    if (word.length <= 0 || word.length >= room) return false;
    for (int i = 0; i < word.length; ++i)
        if (static_cast<unsigned char>(word.text[i]) >= 0x80) return false;
    return true;
}

} // namespace

void BuiltinLookup::install(std::span<const Command> table) {
    installed_ = table;
    hash_.clear(false);
    filled_ = false;
    for (LastLookup& last : last_lookups_)
        last = LastLookup();
}

const Command* BuiltinLookup::find(TextSpan word, bool ignore_case) {
    if (!filled_) fill();
    // Only short ASCII words are stored, so equal bytes are such a word too.
    LastLookup& last = slot_of(word);
    if (word.length == last.length && ignore_case == last.ignore_case) {
        int i = 0;
        while (i < word.length && word.text[i] == last.word[i])
            ++i;
        if (i == word.length) return last.command;
    }
    const Command* command = ignore_case ? hash_.find_nocase(word) : hash_.find(word);
    if (is_short_ascii(word, static_cast<int>(sizeof(LastLookup::word)))) {
        std::memcpy(last.word, word.text, static_cast<std::size_t>(word.length));
        last.length = word.length;
        last.ignore_case = ignore_case;
        last.command = command;
    }
    return command;
}

const Command* BuiltinLookup::lookup(TextSpan word) {
    return find(word, option_ignore_cases != 0);
}

} // namespace vosku
