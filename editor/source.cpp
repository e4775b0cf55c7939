// The built-in source/call: script files run inside the shell, history and message files loaded,
// and REXX programs handed to the interpreter.
#include "editor/source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/script_lines.h"
#include "base/str_buffer.h"
#include "editor/rexx_bridge.h"
#include "exec/executor.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/list_items.h"
#include "platform/paths.h"
#include "platform/rexx.h"
#include "shellstate/history_file.h"
#include "statement/arglist.h"
#include "statement/session.h"

namespace vosku {

namespace {

// Counts one running source command for as long as it lives.
class NestingGuard {
public:
    explicit NestingGuard(int& nesting) : nesting_(nesting) { ++nesting_; }
    ~NestingGuard() { --nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& nesting_;
};

// Failing lines a script may have; one more ends it.
constexpr int error_limit = 7;
constexpr int line_size = 1024;
constexpr int result_size = 256;

// Opens `path` for reading unless it is a directory; the path is appended to the empty `opened`
// on success.
std::FILE* open_script(const char* path, StrBuffer& opened) {
    FileStatus status;
    if (sys_stat(path, status) == 0 && status.is_directory) return nullptr;
    std::FILE* file = sys_fopen(path, "r");
    if (file != nullptr) opened.append(path);
    return file;
}

// Opens `name` in each directory of PATH in turn.
std::FILE* open_along_path(const char* name, StrBuffer& opened) {
    ListItems directories(sys_getenv("PATH"));
    for (std::string_view directory; directories.next_nonempty(directory);) {
        StrBuffer path;
        path.append(directory.data(), static_cast<int>(directory.size()));
        const char last = directory.back();
        if (last != '\\' && last != '/' && last != ':') path.append('\\');
        path.append(name);
        if (std::FILE* file = open_script(path.text, opened)) return file;
    }
    return nullptr;
}

// A "/", "\\" or ":" outside double-byte characters.
bool has_directory_part(const char* name) {
    for (const char* p = name; *p != '\0'; p = next_char(p)) {
        if (*p == '/' || *p == '\\' || *p == ':') return true;
    }
    return false;
}

// The name itself, the name with ".cmd", then both along PATH (a name with a directory or drive
// part is not searched).
std::FILE* find_script(const char* name, StrBuffer& opened) {
    if (std::FILE* file = open_script(name, opened)) return file;
    StrBuffer with_extension;
    with_extension.append(name).append(".cmd");
    if (std::FILE* file = open_script(with_extension.text, opened)) return file;
    if (has_directory_part(name)) return nullptr;
    if (std::FILE* file = open_along_path(name, opened)) return file;
    return open_along_path(with_extension.text, opened);
}

// Every line of `script` through the executor, the script as command source, until it ends, a
// line runs exit, a command is interrupted, or more than error_limit lines have failed. `line`
// holds the first line to run. 0, or 1 when the script was stopped for its failed lines.
int run_script_lines(Session& session, std::FILE* script, char* line) {
    int errors = 0;
    do {
        const int status = run_line(session, script, line);
        if (status == status_exit) break;
        if (status == status_interrupted || interrupted()) break;
        if (status != 0 && ++errors > error_limit) {
            report(msg_too_many_errors, "source");
            return 1;
        }
        std::memset(line, 0, line_size);
    } while (read_script_line(session.scripts, line, line_size, script));
    return 0;
}

// The first block of a file tells a program's bytes from text: a zero byte, or the header of
// an ELF program.
constexpr int probe_size = 512;

bool looks_like_text(const char* path) {
    std::FILE* file = sys_fopen(path, "rb");
    if (file == nullptr) return true; // the open for reading says why
    char block[probe_size];
    const std::size_t n = std::fread(block, 1, sizeof block, file);
    sys_fclose(file);
    if (n >= 4 && std::memcmp(block, "\x7f" "ELF", 4) == 0) return false;
    return std::memchr(block, '\0', n) == nullptr;
}

// The script or program `name` (word 1), with the words after it as a REXX program's arguments.
int source_file(Session& session, const char* name, ArgList& args) {
    StrBuffer opened;
    std::FILE* script = find_script(name, opened);
    if (script == nullptr) {
        report(msg_no_such_file, name);
        return 1;
    }
    // A program's bytes never run as lines.
    if (!looks_like_text(opened.text)) {
        sys_fclose(script);
        report(msg_not_text, name);
        return 1;
    }
    std::vector<char> line(line_size, '\0');
    ScriptLines lines(session.scripts, script, opened.text);
    const LineRead first = lines.read(line.data(), line_size);
    if (first == LineRead::end) {
        sys_fclose(script);
        return 0;
    }
    // Only the first two bytes tell REXX, so a long first line tells it too.
    if (line[0] == '/' && line[1] == '*') {
        sys_fclose(script);
        std::vector<StrBuffer> words(static_cast<std::size_t>(args.count > 2 ? args.count - 2 : 0));
        std::vector<const char*> arguments;
        for (std::size_t i = 0; i < words.size(); ++i) {
            copy_argument(args, static_cast<int>(i) + 2, words[i], copy_plain);
            arguments.push_back(words[i].text);
        }
        return run_rexx(session, opened.text, static_cast<int>(arguments.size()), arguments.data());
    }
    bool more = first == LineRead::line;
    if (!more) {
        lines.report_too_long();
        more = read_script_line(session.scripts, line.data(), line_size, script);
    }
    const int status = more ? run_script_lines(session, script, line.data()) : 0;
    sys_fclose(script);
    return status;
}

// source -h FILE, source -e FILE; `option` is word 1.
int source_option(const char* option, ArgList& args) {
    const char letter = option[1];
    if (letter != 'h' && letter != 'e') {
        report(msg_unknown_option, "source");
        return 1;
    }
    if (args.count < 3) {
        report(msg_too_few_arguments, "source -h");
        return 1;
    }
    StrBuffer file;
    copy_argument(args, 2, file, copy_plain);
    const bool loaded =
        letter == 'h' ? history_load(file.text) == 0 : load_messages(file.text) >= 0;
    if (loaded) return 0;
    report(msg_no_such_file, file.text);
    return 1;
}

} // namespace

int cmd_source(Session& session, std::FILE*, ArgList& args) {
    if (args.count < 2) {
        report(msg_too_few_arguments, "source");
        return 1;
    }
    if (session.source_nesting >= source_nesting_limit) {
        report(msg_too_deep, "source");
        return 1;
    }
    NestingGuard guard(session.source_nesting);
    StrBuffer first;
    copy_argument(args, 1, first, copy_plain);
    if (first.text[0] == '-') return source_option(first.text, args);
    return source_file(session, first.text, args);
}

int run_script_program(Session& session, const char* path, int count,
                       const char* const* arguments) {
    StrBuffer opened;
    std::FILE* script = open_script(path, opened);
    if (script == nullptr) {
        report(msg_no_file_or_directory, path);
        return 127;
    }
    std::vector<char> line(line_size, '\0');
    ScriptLines lines(session.scripts, script, opened.text);
    const LineRead first = lines.read(line.data(), line_size);
    // Only the first two bytes tell REXX, so a long first line tells it too.
    if (first != LineRead::end && line[0] == '/' && line[1] == '*') {
        sys_fclose(script);
        return run_rexx(session, opened.text, count, arguments);
    }
    bool more = first == LineRead::line;
    int status = 0;
    if (first == LineRead::too_long) {
        lines.report_too_long();
        status = 1;
        more = read_script_line(session.scripts, line.data(), line_size, script);
    }
    while (more) {
        status = run_line(session, script, line.data());
        if (status == status_exit || status == status_interrupted || interrupted()) break;
        std::memset(line.data(), 0, line_size);
        more = read_script_line(session.scripts, line.data(), line_size, script);
    }
    sys_fclose(script);
    return status;
}

int run_rexx(Session& session, const char* script, int count, const char* const* arguments) {
    if (!rexx_available()) {
        std::fflush(stdout);
        std::fprintf(stderr, "vosku: %s: REXX is not available\n", script);
        return 1;
    }
    register_rexx_bridge();
    RexxSessionScope in_session(session);

    char own[result_size];
    RexxString result;
    result.length = result_size;
    result.pointer = own;

    // The program's full name in OS/2 form, spelled as the directories hold it.
    std::string name;
    {
        char full[4200];
        std::string host;
        name = sys_abspath(full, script, sizeof full) == 0 ? full : script;
        if (to_host(name.c_str(), host) == 0) {
            std::string os2;
            if (from_host(host.c_str(), os2) == 0) name = os2;
        }
        for (char& c : name)
            if (c == '/') c = '\\';
    }

    std::vector<RexxString> list(static_cast<std::size_t>(count > 0 ? count : 0));
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].pointer = const_cast<char*>(arguments[i]);
        list[i].length = static_cast<std::uint32_t>(std::strlen(arguments[i]));
    }
    short code = 0;
    const long started =
        rexx_start(static_cast<int>(list.size()), list.data(), name.c_str(), "VOSKU", &code, &result);
    if (result.pointer != own) rexx_free(result.pointer);
    if (started != 0) return static_cast<int>(started);
    return code;
}

} // namespace vosku
