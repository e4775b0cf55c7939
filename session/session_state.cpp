// The command processor's path, kept with its "COMSPEC=" entry.
#include "session/session_state.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/state_registry.h"

namespace vosku {

namespace {

// "COMSPEC=" and the command processor's path in one buffer, so the whole text can be put into
// the environment as it stands (the environment keeps the buffer itself). The process has one
// command processor, found at start-up.
constexpr char comspec_prefix[] = "COMSPEC=";
constexpr std::size_t comspec_prefix_length = sizeof comspec_prefix - 1;
char comspec_entry[comspec_prefix_length + 1024] = "COMSPEC=";

void reset_command_processor() {
    comspec_entry[comspec_prefix_length] = '\0';
}

const StateRecord command_processor_record("session/session_state", StateScope::program,
                                           reset_command_processor);

} // namespace

const char* command_processor_path() {
    return comspec_entry + comspec_prefix_length;
}

void set_command_processor_path(const char* path) {
    std::size_t room = sizeof comspec_entry - comspec_prefix_length - 1;
    std::size_t n = std::strlen(path);
    if (n > room) n = room;
    std::memcpy(comspec_entry + comspec_prefix_length, path, n);
    comspec_entry[comspec_prefix_length + n] = '\0';
    sys_putenv(comspec_entry);
}

void report_command_processor_failure() {
    const char* reason = sys_last_error_text();
    std::fflush(stdout);
    std::fprintf(stderr, "vosku: %s: %s\n", command_processor_path(), reason);
}

} // namespace vosku
