// run_line with the built-ins in process: the input is read as the piped loop reads standard
// input, each line run with the input as its command source (so foreach and the other readers of
// the source take their lines from it). Every pass runs; nothing outside is started.
#include <cstdio>
#include <cstring>
#include <sanitizer/allocator_interface.h>

#include "base/script_lines.h"
#include "exec/executor.h"
#include "fuzz/harness.h"
#include "platform/environment.h"
#include "platform/interrupt.h"
#include "session/local_variables.h"
#include "shellstate/aliases.h"
#include "shellstate/history.h"
#include "statement/session.h"

namespace {

// Lines that copy what earlier lines made (a variable into itself, "!!" into the history) grow
// their state geometrically, as they would in any shell; an input stops running lines once its
// state is this large, or after this many lines (foreach bodies and scripts included), so that
// what it makes stays within the fuzzer's memory and time.
constexpr std::size_t state_limit = 1024;
constexpr int line_budget = 2000;
constexpr std::size_t heap_limit = std::size_t(512) << 20;

int lines_run = 0;
std::size_t initial_environment = 0;

std::size_t environment_size() {
    std::size_t total = 0;
    for (char* const* e = vosku::sys_environ(); *e != nullptr; ++e)
        total += std::strlen(*e);
    return total;
}

bool state_too_large() {
    if (__sanitizer_get_current_allocated_bytes() > heap_limit) return true;
    if (environment_size() > initial_environment + 16 * state_limit) return true;
    const vosku::HistoryNode* newest = vosku::history_newest();
    if (newest != nullptr && std::strlen(newest->text) > state_limit) return true;
    bool large = false;
    vosku_fuzz::session().variables.for_each(
        [](const vosku::LocalVar& v, void* flag) {
            if (std::strlen(v.value) > state_limit) *static_cast<bool*>(flag) = true;
        },
        &large);
    for (vosku::HashIterator i(vosku::alias_table()); !large && i.node() != nullptr; i.next())
        large = std::strlen(static_cast<const vosku::Alias*>(i.node()->value)->body) > state_limit;
    return large;
}

} // namespace

// Every run_line of the shell (the loop below, foreach bodies, source) comes here first.
extern "C" int __real__ZN5vosku8run_lineERNS_7SessionEP8_IO_FILEPKc(vosku::Session& session,
                                                                    std::FILE* source,
                                                                    const char* line);
extern "C" int __wrap__ZN5vosku8run_lineERNS_7SessionEP8_IO_FILEPKc(vosku::Session& session,
                                                                    std::FILE* source,
                                                                    const char* line) {
    if (++lines_run > line_budget || state_too_large()) {
        // The loops running stop as at an interrupt.
        vosku::raise_interrupt();
        return 1;
    }
    return __real__ZN5vosku8run_lineERNS_7SessionEP8_IO_FILEPKc(session, source, line);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(true);
    initial_environment = environment_size();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string input = vosku_fuzz::text_of(data, size);
    std::FILE* source = fmemopen(input.data(), input.size(), "r");
    if (source == nullptr) return 0;
    lines_run = 0;
    vosku_fuzz::start_watchdog(300);
    {
        vosku::Session& session = vosku_fuzz::session();
        vosku::ScriptLines lines(session.scripts, source, "fuzz");
        char line[1024];
        for (;;) {
            std::memset(line, 0, sizeof line);
            if (!vosku::read_script_line(session.scripts, line, sizeof line, source)) break;
            if (lines_run >= line_budget || state_too_large()) break;
            if (vosku::run_line(session, source, line) == vosku::status_exit) break;
        }
    }
    vosku_fuzz::stop_watchdog();
    std::fclose(source);
    std::fflush(stdout);
    vosku_fuzz::reset_session();
    return 0;
}
