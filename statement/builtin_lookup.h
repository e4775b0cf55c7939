// The lookup of built-in commands: the handler type, the table's entry, and the record the
// executor, the command search and which look words up in. The table itself is handed over at
// start-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "base/text_span.h"

namespace vosku {

class ArgList;
struct Session;

// A built-in runs in the shell: the session it changes, the command source it may read further
// lines from, and the parsed statement. Returns its status, or -32768 (exit), -32767 (run the
// line with CMD.EXE as well), -32766 (interrupted).
using BuiltinHandler = int (*)(Session& session, std::FILE* source, ArgList& args);

// One entry of the static built-in table.
struct Command {
    const char* name; // lower case
    BuiltinHandler handler;
};

// The built-ins a session knows: the installed table, the index its names are looked up in, and
// the answers to the last lookups. Both are made from the table and forgotten only when another
// table is installed.
class BuiltinLookup {
public:
    // `table` (static, in its listed order, names in lower-case ASCII and none twice) installed;
    // none by default: no word is a built-in.
    explicit BuiltinLookup(std::span<const Command> table = {});
    BuiltinLookup(const BuiltinLookup&) = delete;
    BuiltinLookup& operator=(const BuiltinLookup&) = delete;

    // Makes `table` the built-ins that lookups find.
    void install(std::span<const Command> table);

    // The installed entries in their listed order.
    std::span<const Command> installed() const { return installed_; }

    // Looks `word` up: without regard to ASCII case when `ignore_case`, exactly otherwise. Null
    // when it is not a built-in.
    const Command* find(TextSpan word, bool ignore_case);

    // The executor's lookup: ignores case when the `ignore_cases` option is on.
    const Command* lookup(TextSpan word);

private:
    // Short ASCII words looked up lately and their answers, in slots chosen by their length and
    // first two bytes: a statement's command word is asked about by the rewriting pass and again
    // by the statement loop, and a script asks about the same few words again and again.
    struct LastLookup {
        char word[16];
        int length = -1;
        bool ignore_case = false;
        const Command* command = nullptr;
    };
    static constexpr int lookup_slots = 32;

    // A place of the index: the row of the table whose name hashes there (-1: none) and the
    // length of that name.
    struct Slot {
        std::int16_t row = -1;
        std::uint8_t length = 0;
    };

    void fill();
    LastLookup& slot_of(TextSpan word);
    const Command* search(TextSpan word, bool ignore_case) const;

    std::span<const Command> installed_;
    // Open addressing over the names' hashes without letter case (a power of two at least twice
    // the rows), so that both kinds of lookup use it; made at the first lookup.
    std::vector<Slot> index_;
    bool filled_ = false;
    LastLookup last_lookups_[lookup_slots];
};

} // namespace vosku
