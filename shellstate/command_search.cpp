// Command search along PATH or SCRIPTPATH, the built-in word test, and the rehash and cache
// commands.
#include "shellstate/command_search.h"

#include <cstdio>
#include <cstring>

#include "base/char_tables.h"
#include "base/options.h"
#include "base/text.h"
#include "core/messages.h"
#include "exec/arglist.h"
#include "exec/builtin_handlers.h"
#include "exec/builtin_table.h"
#include "exec/redirect.h"
#include "platform/files.h"
#include "platform/list_items.h"
#include "shellstate/command_cache.h"
#include "shellstate/script_cache.h"
#include "shellstate/variables.h"

namespace vosku {

namespace {

// The kind an extension (the text after the dot) stands for.
int extension_kind(const char* extension) {
    if (equal_ascii_nocase(extension, "exe")) return kind_exe;
    if (equal_ascii_nocase(extension, "cmd")) return kind_cmd;
    if (equal_ascii_nocase(extension, "com")) return kind_com;
    return kind_other;
}

// Tests the candidate of `length` bytes in `buffer`: as it is when it has an extension (of
// kind `kind`), else with ".exe", ".cmd", ".com" and bare. Suffixes that do not fit are skipped.
int try_candidate(char* buffer, std::size_t length, std::size_t size, int kind) {
    if (kind != kind_not_found) return file_exists(buffer) ? kind : kind_not_found;
    static const char* const suffixes[] = {".exe", ".cmd", ".com", ""};
    for (int i = 0; i < 4; ++i) {
        const std::size_t n = std::strlen(suffixes[i]);
        if (length + n >= size) continue;
        std::memcpy(buffer + length, suffixes[i], n + 1);
        if (file_exists(buffer)) return i + 1;
    }
    buffer[length] = '\0';
    return kind_not_found;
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

int search_command(const char* name, const char* list_variable, char* buffer, std::size_t size) {
    if (size == 0) return kind_not_found;
    bool directory_part = false;
    const char* dot = nullptr;
    std::size_t length = 0;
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
    length = std::strlen(name);
    const int kind = dot != nullptr ? extension_kind(dot + 1) : kind_not_found;
    if (length < size) {
        std::memcpy(buffer, name, length + 1);
        if (int found = try_candidate(buffer, length, size, kind)) return found;
    }
    if (directory_part) return not_found(name, buffer, size);
    const char* list = get_variable(list_variable);
    if (list == nullptr) return not_found(name, buffer, size);
    // An empty entry is the root of the current drive; the one after a trailing ";" is none.
    ListItems entries(list);
    for (std::string_view entry; entries.next(entry);) {
        if (entry.empty() && entries.was_last()) break;
        const bool separated = !entry.empty() && (entry.back() == '\\' || entry.back() == '/');
        const std::size_t total = entry.size() + (separated ? 0 : 1) + length;
        if (total < size) {
            std::memcpy(buffer, entry.data(), entry.size());
            std::size_t at = entry.size();
            if (!separated) buffer[at++] = '\\';
            std::memcpy(buffer + at, name, length + 1);
            if (int found = try_candidate(buffer, total, size, kind)) return found;
        }
    }
    return not_found(name, buffer, size);
}

bool file_exists(const char* path) {
    return sys_is_file(path);
}

bool is_builtin(TextSpan word) {
    return find_builtin(word, option_ignore_cases != 0) != nullptr;
}

int cmd_rehash(std::FILE*, ArgList& args) {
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
    rebuild_command_cache();
    if (quiet) return 0;
    if (std::FILE* out = open_output(args))
        std::fprintf(out, "%ld bytes are used for %d commands'name cache.\n", command_cache_bytes(),
                     command_cache_names());
    return 0;
}

int cmd_cache(std::FILE*, ArgList& args) {
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "cache");
        return 1;
    }
    for (HashIterator it(script_cache()); it.node() != nullptr; it.next()) {
        const auto* record = static_cast<const ScriptCache*>(it.node()->value);
        std::fprintf(out, "%s = %s\n", record->key, record->interpreter);
    }
    return 0;
}

} // namespace vosku
