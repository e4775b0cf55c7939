// The which built-in: tells what each command name resolves to (an alias or rewrite, a built-in,
// a program found along PATH).
#include "builtins/which.h"

#include <cstdio>
#include <cstring>

#include "base/messages.h"
#include "base/options.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "base/visible_text.h"
#include "builtins/ls.h"
#include "platform/files.h"
#include "session/session_state.h"
#include "shellstate/aliases.h"
#include "shellstate/command_search.h"
#include "shellstate/rewrite.h"
#include "statement/arglist.h"
#include "statement/builtin_lookup.h"
#include "statement/redirect.h"
#include "statement/session.h"

namespace vosku {

namespace {

// True when the first word of `line` (up to the first white space) is `name`, byte for byte.
bool first_word_is(const char* line, const char* name) {
    std::size_t length = 0;
    while (line[length] != '\0' && !is_blank_or_line_end(line[length]))
        ++length;
    return length == std::strlen(name) && std::memcmp(line, name, length) == 0;
}

// A found program counts when it is no directory and, for a file without one of the program
// extensions, when the user may run it (programs on Linux have no extension).
bool found_runnable(int kind, const char* path) {
    if (kind == kind_not_found) return false;
    FileStatus status;
    if (sys_stat(path, status) != NO_ERROR || status.is_directory) return false;
    if (kind == kind_other) return status.is_executable;
    return true;
}

// "cmd.exe" or "cmd", letter case ignored.
bool names_command_processor(const char* name) {
    return equal_ascii_nocase(name, "cmd.exe") || equal_ascii_nocase(name, "cmd");
}

// Tells what `name` resolves to. False when it names nothing that could run, or when the listing
// of a found program has no output to go to. The lines of an alias, a rewrite, a built-in and a
// name not found go to standard output; only the listing goes to the statement's output.
bool tell(Session& session, const char* name, TextSpan raw, ArgList& args) {
    HeapString aliased = expand_aliases(name);
    HeapString rewritten = rewrite_commands(session, aliased ? aliased.get() : "");
    const char* result = rewritten ? rewritten.get() : "";
    // What the user named is shown, on a terminal, without its control characters.
    if (!first_word_is(result, name)) {
        std::printf("replaced to `%s'\n", shown_on(stdout, result).c_str());
        return true;
    }
    const std::string shown = shown_on(stdout, name);
    if (session.builtins.find(raw, false) != nullptr) {
        std::printf("%s: vosku built-in command\n", shown.c_str());
        return true;
    }
    char path[command_path_size];
    int kind = search_command(session.variables, name, "PATH", path, sizeof path);
    // The command processor runs from where COMSPEC names it, on PATH or not.
    if (!found_runnable(kind, path) && names_command_processor(name) &&
        std::strlen(command_processor_path()) < sizeof path) {
        std::strcpy(path, command_processor_path());
        kind = kind_other;
    }
    if (!found_runnable(kind, path)) {
        std::printf("%s : not found %s.\n", shown.c_str(),
                    shell_options.script ? "in PATH and SCRIPTPATH" : "in PATH");
        return false;
    }
    std::FILE* out = open_output(args);
    if (out == nullptr) {
        report(msg_cannot_open_output, "which");
        return false;
    }
    std::fflush(stdout);
    char placeholder[] = "ls";
    char* argv[] = {placeholder, path, nullptr};
    ls_main(session, 2, argv, out);
    return true;
}

} // namespace

int cmd_which(Session& session, std::FILE*, ArgList& args) {
    if (args.count < 2) {
        std::fflush(stdout);
        std::fputs("vosku: which: usage ...which command-name\n\n", stderr);
        return 1;
    }
    // 1 when a name was not found or could not be looked up, as `which` on Linux answers.
    int status = 0;
    for (int i = 1; i < args.count; ++i) {
        StrBuffer name;
        copy_argument(args, i, name, copy_plain);
        try {
            if (!tell(session, name.text, args.word(i), args)) status = 1;
        } catch (const Noclobber&) {
            report(msg_file_exists, name.text);
            status = 1;
        }
    }
    return status;
}

} // namespace vosku
