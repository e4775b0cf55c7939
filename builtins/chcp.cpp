// The chcp built-in: switches the code page of the command processor, then the shell's own.
#include "builtins/chcp.h"

#include <cstdio>
#include <cstdlib>

#include "base/char_tables.h"
#include "builtins/misc_words.h"
#include "platform/codepage.h"
#include "platform/process.h"
#include "session/session_state.h"
#include "statement/arglist.h"

namespace vosku {

namespace {

// Runs the command processor COMSPEC names (the one found at start-up, beside the shell when
// PATH has none); a start that failed is reported and is status 1.
int spawn_command_processor(const char* const* argv) {
    const int status = sys_spawn(command_processor_path(), argv);
    if (status != -1) return status;
    report_command_processor_failure();
    return 1;
}

} // namespace

int cmd_chcp(Session&, std::FILE*, ArgList& args) {
    std::fflush(stdout);
    if (args.count < 2) {
        const char* argv[] = {"cmd", "/C", "chcp", nullptr};
        return spawn_command_processor(argv);
    }
    char page[32];
    copy_word(args, 1, page, sizeof page, copy_plain);
    long value = std::strtol(page, nullptr, 10);
    if (value == 0) return 0;
    const char* argv[] = {"cmd", "/C", "chcp", page, nullptr};
    // The command processor says why it refused a page; its status tells the line.
    const int status = spawn_command_processor(argv);
    if (status == 0) {
        DosSetProcessCp(static_cast<ULONG>(value));
        build_char_tables();
    }
    return status;
}

} // namespace vosku
