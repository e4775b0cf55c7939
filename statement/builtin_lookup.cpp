// The installed built-in table and the index its names are looked up in.
#include "statement/builtin_lookup.h"

#include <cstring>
#include <string_view>

#include "base/options.h"
#include "base/text.h"

namespace vosku {

namespace {

// The hash of a name without ASCII letter case.
unsigned name_hash(const char* text, int length) {
    unsigned hash = static_cast<unsigned>(length);
    for (int i = 0; i < length; ++i)
        hash = hash * 31u + ascii_lower(static_cast<unsigned char>(text[i]));
    return hash;
}

} // namespace

BuiltinLookup::BuiltinLookup(std::span<const Command> table) : installed_(table) {}

void BuiltinLookup::fill() {
    filled_ = true;
    std::size_t size = 16;
    while (size < 2 * installed_.size())
        size *= 2;
    index_.assign(size, Slot());
    const std::size_t mask = size - 1;
    for (std::size_t row = 0; row < installed_.size(); ++row) {
        const char* name = installed_[row].name;
        const int length = static_cast<int>(std::strlen(name));
        std::size_t at = name_hash(name, length) & mask;
        while (index_[at].row >= 0)
            at = (at + 1) & mask;
        index_[at] = Slot{static_cast<std::int16_t>(row), static_cast<std::uint8_t>(length)};
    }
}

const Command* BuiltinLookup::search(TextSpan word, bool ignore_case) const {
    if (word.length <= 0 || word.text == nullptr || index_.empty()) return nullptr;
    const std::size_t mask = index_.size() - 1;
    const std::string_view text(word.text, static_cast<std::size_t>(word.length));
    for (std::size_t at = name_hash(word.text, word.length) & mask; index_[at].row >= 0;
         at = (at + 1) & mask) {
        const Slot& slot = index_[at];
        if (slot.length != word.length) continue;
        const Command& command = installed_[static_cast<std::size_t>(slot.row)];
        const std::string_view name(command.name, slot.length);
        if (ignore_case ? equal_ascii_nocase(name, text) : name == text) return &command;
    }
    return nullptr;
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
    index_.clear();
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
    const Command* command = search(word, ignore_case);
    if (is_short_ascii(word, static_cast<int>(sizeof(LastLookup::word)))) {
        std::memcpy(last.word, word.text, static_cast<std::size_t>(word.length));
        last.length = word.length;
        last.ignore_case = ignore_case;
        last.command = command;
    }
    return command;
}

const Command* BuiltinLookup::lookup(TextSpan word) {
    return find(word, shell_options.ignore_cases != 0);
}

} // namespace vosku
