// The command environment "VOSKU" and the function "VoskuLinein" that REXX programs reach the
// shell through.
#include "editor/rexx_bridge.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/str_buffer.h"
#include "editor/shell.h"
#include "exec/executor.h"
#include "platform/rexx_util.h"
#include "platform/state_registry.h"
#include "session/current_directory.h"
#include "statement/session.h"

namespace vosku {

namespace {

// What the interpreter's calls find: the session of the REXX program running now
// (RexxSessionScope; null while none runs), and the result texts handed back (the interpreter
// takes "0" as a char* and never writes it); and whether the environments and functions are
// registered (once: the package's own registrations repeat nothing; after a reset the
// interpreter refuses the repeats, which is harmless).
struct Bridge {
    Session* running_session = nullptr;
    char zero_text[2] = "0";
    std::string result;
    bool registered = false;
};
Bridge bridge;

void reset_bridge() {
    bridge = Bridge();
}

const StateRecord bridge_record("editor/rexx_bridge", StateScope::program, reset_bridge);

} // namespace

RexxSessionScope::RexxSessionScope(Session& session) : outer_(bridge.running_session) {
    bridge.running_session = &session;
}

RexxSessionScope::~RexxSessionScope() {
    bridge.running_session = outer_;
}

void register_rexx_bridge() {
    if (bridge.registered) return;
    bridge.registered = true;
    rexx_register_environment("VOSKU", vosku_command);
    rexx_register_environment("CMD", cmd_command);
    rexx_register_function("VoskuLinein", vosku_linein);
    // Before the package's own DIRECTORY, which keeps the first registration.
    rexx_register_function("DIRECTORY", shell_directory);
    register_rexx_util();
}

unsigned long cmd_command(const RexxString& command, unsigned short* flags, RexxString* result) {
    std::string line;
    if (command.pointer != nullptr) line.assign(command.pointer, command.length);
    line.resize(std::strlen(line.c_str()));
    const int status = run_with_command_processor(line.c_str(), line.c_str());
    *flags = status == 0 ? rexx_command_ok : rexx_command_error;
    bridge.result = std::to_string(status);
    result->pointer = bridge.result.data();
    result->length = static_cast<std::uint32_t>(bridge.result.size());
    return 0;
}

unsigned long shell_directory(const char* name, unsigned long count, const RexxString* arguments,
                              const char* queue, RexxString* result) {
    char before[directory_buffer_size];
    current_directory(before);
    const unsigned long code = rexx_directory(name, count, arguments, queue, result);
    if (code == 0 && count > 0 && arguments[0].pointer != nullptr && result->length > 0) {
        // The shell changed its directory as cd does: the previous one and CWD follow.
        char after[directory_buffer_size];
        current_directory(after);
        if (bridge.running_session != nullptr) {
            Session& session = *bridge.running_session;
            if (std::strcmp(before, after) != 0) session.directories.set_previous(before);
            update_cwd_variable(session.variables);
        }
    }
    return code;
}

unsigned long vosku_command(const RexxString& command, unsigned short* flags, RexxString* result) {
    // The command is counted text; the executor takes it terminated, up to its first zero byte.
    // It has no command source: a built-in that reads further lines (foreach) refuses to run
    // rather than take them from the shell's standard input.
    std::string line;
    if (command.pointer != nullptr) line.assign(command.pointer, command.length);
    if (bridge.running_session == nullptr) {
        *flags = rexx_command_error;
        result->pointer = bridge.zero_text;
        result->length = 1;
        return 0;
    }
    const int status = run_line(*bridge.running_session, nullptr, line.c_str());
    *flags = status == 0 ? rexx_command_ok : rexx_command_error;
    result->pointer = bridge.zero_text;
    result->length = 1;
    return 0;
}

unsigned long vosku_linein(const char*, unsigned long count, const RexxString* arguments,
                           const char*, RexxString* result) {
    std::string prompt;
    if (count > 0 && arguments[0].pointer != nullptr) {
        prompt.assign(arguments[0].pointer, arguments[0].length);
    }
    const std::uint32_t room = result->pointer != nullptr ? result->length : 0;
    result->length = 0;
    if (bridge.running_session != nullptr) {
        Shell shell(*bridge.running_session, stdout);
        if (shell.ok()) {
            HeapString line;
            const int length = shell.read_command(prompt.c_str(), "and..", &line);
            if (length > 0 && line) {
                std::uint32_t n = static_cast<std::uint32_t>(length);
                if (n > room) n = room;
                std::memcpy(result->pointer, line.get(), n);
                result->length = n;
            }
            if (!shell.line_end_echoed) std::fputc('\n', stdout);
        } else {
            std::fputc('\n', stdout);
        }
    }
    std::fflush(stdout);
    return 0;
}

} // namespace vosku
