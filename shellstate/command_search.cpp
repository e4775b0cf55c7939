// Command search along PATH or SCRIPTPATH, the built-in word test, and the rehash and cache
// commands.
#include "shellstate/command_search.h"

#include <cstdio>
#include <cstring>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/program_search.h"
#include "session/local_variables.h"
#include "shellstate/command_cache.h"
#include "shellstate/script_cache.h"
#include "statement/arglist.h"
#include "statement/builtin_lookup.h"
#include "statement/redirect.h"
#include "statement/session.h"

namespace vosku {

namespace {

// The kind an extension (the text after the dot) stands for.
int extension_kind(const char* extension) {
    if (equal_ascii_nocase(extension, "exe")) return kind_exe;
    if (equal_ascii_nocase(extension, "cmd")) return kind_cmd;
    if (equal_ascii_nocase(extension, "com")) return kind_com;
    return kind_other;
}

// Puts `name` back into the buffer, cut to fit.
int not_found(const char* name, char* buffer, std::size_t size) {
    std::size_t n = std::strlen(name);
    if (n >= size) n = size - 1;
    std::memcpy(buffer, name, n);
    buffer[n] = '\0';
    return kind_not_found;
}

} // namespace

int search_command(const LocalVariables& variables, const char* name, const char* list_variable,
                   char* buffer, std::size_t size) {
    if (size == 0) return kind_not_found;
    bool directory_part = false;
    const char* dot = nullptr;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        if (is_lead_byte(static_cast<unsigned char>(c)) && p[1]) {
            ++p;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') {
            directory_part = true;
            dot = nullptr;
        } else if (c == '.') {
            dot = p;
        }
    }
    // The name where it stands, then in each entry of the list (an empty one is the root of the
    // current drive), the suffixes in the order of their kinds; what fits the buffer and is no
    // directory, as file_exists tells. Where the name stands is skipped with the option
    // path_only, and so is a file there that belongs to another user or that everyone may
    // write, or lies in such a directory: cmd.exe, which would be handed the word, says why.
    static const char* const suffixes[] = {".exe", ".cmd", ".com", "", nullptr};
    static const int suffix_kinds[] = {kind_exe, kind_cmd, kind_com, kind_other};
    const ProgramRules rules{.suffixes = suffixes,
                             .current_directory_first = shell_options.path_only == 0,
                             .empty_entry_is_root = true,
                             .test = ProgramTest::file,
                             .room = size,
                             .accept = [directory_part](const FoundProgram& candidate) {
                                 return candidate.in_list || directory_part ||
                                        current_directory_distrust(candidate) ==
                                            ProgramDistrust::none;
                             }};
    const char* list = directory_part ? nullptr : variables.get(list_variable);
    FoundProgram found;
    if (!find_program({name, directory_part, dot != nullptr, list}, rules, found))
        return not_found(name, buffer, size);
    std::memcpy(buffer, found.os2.c_str(), found.os2.size() + 1);
    return dot != nullptr ? extension_kind(dot + 1) : suffix_kinds[found.suffix];
}

bool file_exists(const char* path) {
    return sys_is_file(path);
}

bool is_builtin(BuiltinLookup& builtins, TextSpan word) {
    return builtins.lookup(word) != nullptr;
}

int cmd_rehash(Session& session, std::FILE*, ArgList& args) {
    bool quiet = false;
    bool keep = false;
    for (int i = 1; i < args.count; ++i) {
        const TextSpan word = args.word(i);
        if (word.length == 0 || word.text[0] != '-') continue;
        for (int j = 1; j < word.length; ++j) {
            const char c = ascii_lower(word.text[j]);
            if (c == 'q') quiet = true;
            if (c == 'n') keep = true;
        }
    }
    script_cache_clear();
    if (keep && command_cache_names() > 0) return 0;
    rebuild_command_cache(session.variables);
    if (quiet) return 0;
    // The caches are rebuilt whatever becomes of the report. An output that names no file ("1>&2")
    // takes none; a file that cannot be opened is a failure.
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        if (args.redirections[1].target == nullptr) return 0;
        report(msg_cannot_open_output, "rehash");
        return 1;
    }
    std::fprintf(out, "%ld bytes are used for %d commands'name cache.\n", command_cache_bytes(),
                 command_cache_names());
    return 0;
}

// The listing goes to standard output, whatever the statement redirects (as lecho's does).
int cmd_cache(Session&, std::FILE*, ArgList&) {
    for (HashIterator it(script_cache()); it.node() != nullptr; it.next()) {
        const auto* record = static_cast<const ScriptCache*>(it.node()->value);
        std::printf("%s = %s\n", record->key, record->interpreter);
    }
    return 0;
}

} // namespace vosku
