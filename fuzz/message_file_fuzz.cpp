// Message files: any file loaded as source -e loads one, every message reported with its new
// text, then the built-in texts back.
#include <cstdio>

#include "base/messages.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = vosku_fuzz::write_file("messages.txt", data, size);
    if (vosku::load_messages(path.c_str()) < 0) __builtin_trap(); // the file is there
    for (int code = 0; code < vosku::message_count; ++code)
        vosku::report(static_cast<vosku::MessageCode>(code), "context");
    for (int code = 0; code < vosku::message_count; ++code)
        vosku::set_message(code, vosku::builtin_messages[code]);
    return 0;
}
