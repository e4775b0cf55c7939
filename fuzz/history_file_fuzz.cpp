// History files: any file loaded with source -h's loader, the list written back with the history
// built-in and that file loaded again.
#include <cstdio>

#include "exec/executor.h"
#include "fuzz/harness.h"
#include "shellstate/history.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = vosku_fuzz::write_file("history.txt", data, size);
    if (vosku::history_load(path.c_str()) != 0) __builtin_trap(); // the file is there
    (void)vosku::run_line(stdin, "history > written.txt");
    const std::string written = vosku_fuzz::sandbox_os2() + "\\written.txt";
    vosku::history_clear();
    (void)vosku::history_load(written.c_str());
    vosku_fuzz::reset_session();
    return 0;
}
