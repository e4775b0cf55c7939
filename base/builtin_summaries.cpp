// The lookup in the summaries of the shell's built-in commands.
#include "base/builtin_summaries.h"

#include "base/text.h"

namespace vosku {

const BuiltinSummary* find_builtin_summary(std::string_view name) {
    for (const BuiltinSummary& entry : builtin_summaries)
        if (equal_ascii_nocase(entry.name, name)) return &entry;
    return nullptr;
}

} // namespace vosku
