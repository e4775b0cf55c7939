// The 38 numbered messages, the override table loaded from message files, and report().
#include "core/messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fetch_line.h"
#include "platform/files.h"

namespace vosku {

// The position is the code: entries must stay in the order of MessageCode, and one inserted in the
// middle would also shift which line of a message file replaces which text.
const char* const builtin_messages[message_count] = {
    "Cannot find the specified drive.",
    "Too near terminate charactor.",
    "Vosku's internal error.",
    "Can't remove file(s).",
    "Can't make directory(s).",
    "Can't write .SUBJECT extend attribute.",
    "Can't write .COMMENTS extend attribute.",
    "Invalid key name.",
    "Invalid keys-set name.",
    "Invalid function name.",
    "Too long variable name.",
    "Can't input-redirect on built-in commands.",
    "Invalid variable name.",
    "Can't open output-redirect/pipe.",
    "Too few arguments.",
    "Too many nesting.",
    "No such file.",
    "No such alias.",
    "Bad %HOME% directory.",
    "No such directory.",
    "Unknown Option.",
    "Dir Stack Empty.",
    "No such file or directory.",
    "Can't get current directory.",
    "Too large stack number.",
    "Missing.",
    "No such environment variable.",
    "Error occurs in foreach loop.",
    "Not available in REXX Script",
    "Memory allocation error.",
    "Current version of VOSKU does not support DOS/VDM.",
    "Can't get DBCS table from operating system.",
    "Not found CMD.EXE",
    "Bad parameter",
    "Ambiguous Output Redirect",
    "Event Not Found",
    "Too Many Errors.",
    "File exists.",
};

namespace {

// Heap copies loaded from message files; null: the built-in text holds.
char* overrides[message_count];

} // namespace

// The pointer for an overridden code lasts only until set_message next replaces that code, which
// frees the old copy. An out-of-range code gives an empty string, never null.
const char* message_text(int code) {
    if (code < 0 || code >= message_count) return "";
    return overrides[code] != nullptr ? overrides[code] : builtin_messages[code];
}

void report_list(int code, const char* const* contexts) {
    std::fflush(stdout); // what was written before the failure shows before its message
    if (contexts != nullptr)
        for (; *contexts != nullptr; ++contexts)
            std::fprintf(stderr, "%s: ", *contexts);
    std::fprintf(stderr, "%s\n", message_text(code));
}

// The copy is made before the old override is freed, so `text` may itself be the current text of
// `code`.
void set_message(int code, const char* text) {
    if (code < 0 || code >= message_count || text == nullptr) return;
    std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy == nullptr) return; // the previous text stays
    std::memcpy(copy, text, size);
    std::free(overrides[code]);
    overrides[code] = copy;
}

// Line position picks the code: after a "#" line, the first text line replaces code 0 and the next
// code 1. Codes the file doesn't reach keep their present text.
int load_messages(const char* path) {
    if (path == nullptr) return -1;
    std::FILE* file = sys_fopen(path, "r");
    if (file == nullptr) return -1;
    char line[256];
    int taken = 0;
    // Ends at the first false from fetch_line, which stores at most 254 bytes of a line here and
    // returns true only on reaching its line end.
    while (fetch_line(line, sizeof line, file)) {
        if (line[0] == '#' || line[0] == '\0') continue;
        // Counts past 37 too: set_message ignores those codes, so a file with 40 text lines
        // returns 40 though 38 can take effect.
        set_message(taken++, line);
    }
    sys_fclose(file);
    return taken;
}

} // namespace vosku
