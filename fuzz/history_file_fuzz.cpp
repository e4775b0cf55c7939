// History files: any file loaded as source -h loads it, the list written back by the history
// built-in, and that file loaded again must give the same entries.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "platform/files.h"
#include "shellstate/history.h"
#include "shellstate/history_file.h"

namespace {

std::vector<std::string> entries() {
    std::vector<std::string> list;
    for (const vosku::HistoryNode* n = vosku::history_newest(); n != nullptr;
         n = n->older)
        list.emplace_back(n->text);
    return list;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = vosku_fuzz::write_file("history.txt", data, size);
    if (vosku::history_load(path.c_str()) != 0) __builtin_trap(); // the file is there
    const std::vector<std::string> loaded = entries();
    const std::string written = vosku_fuzz::sandbox_os2() + "\\written.txt";
    // Written as the history built-in writes a file, through the shell's text conversion.
    std::FILE* out = vosku::sys_fopen(written.c_str(), "w");
    long number = 0;
    for (auto text = loaded.rbegin(); text != loaded.rend(); ++text) // oldest first
        vosku::write_history_entry(out, ++number, text->c_str());
    vosku::sys_fclose(out);
    vosku::history_clear();
    if (vosku::history_load(written.c_str()) != 0) __builtin_trap();
    if (entries() != loaded) __builtin_trap(); // an entry did not come back as it was
    vosku_fuzz::reset_session();
    return 0;
}
