// The text passes one by one on the same line, as run_line chains them, with a few aliases and
// variables defined so that passes 2 and 3 have something to expand.
#include <cstring>

#include "base/str_buffer.h"
#include "exec/backquote.h"
#include "fuzz/harness.h"
#include "session/local_variables.h"
#include "shellstate/aliases.h"
#include "shellstate/history.h"
#include "shellstate/rewrite.h"
#include "shellstate/variables.h"
#include "statement/redirect.h"
#include "statement/session.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The line ends at the first zero byte, as a line read from a file does.
    std::string line = vosku_fuzz::text_of(data, size);
    line.resize(std::strlen(line.c_str()));
    (void)vosku::history_append("echo earlier line with words");
    (void)vosku::history_append("dir C:\\x > out.txt");
    vosku::Session& session = vosku_fuzz::session();
    session.variables.set("V", "value with blanks");
    (void)vosku::define_alias("ll", "ls -l %1 %* %+ > x");
    (void)vosku::define_alias("rec", "ll %2");
    try {
        vosku::HeapString text = vosku::history_substitute(line.c_str());
        if (text) text = vosku::expand_variables(session.variables, text.get());
        if (text) text = vosku::expand_aliases(text.get());
        if (text) text = vosku::expand_backquotes(session, text.get());
        if (text) text = vosku::rewrite_commands(session, text.get());
    } catch (const vosku::Noclobber&) {
    } catch (const vosku::MallocError&) {
    } catch (const vosku::SmartPtr::BorderOut&) {
        // What the passes may raise and run_line reports; anything else is a fault.
    }
    vosku_fuzz::reset_session();
    return 0;
}
