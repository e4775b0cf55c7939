// The LS_COLORS parser: any value, its messages to a sink, the table back to its defaults after.
#include <cstdio>
#include <cstring>

#include "builtins/ls_colors.h"
#include "fuzz/harness.h"

namespace {
std::FILE* sink = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(false);
    sink = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string value = vosku_fuzz::text_of(data, size);
    value.resize(std::strlen(value.c_str()));
    vosku::parse_ls_colors(value.c_str(), sink);
    // A second value over the first, as the next ls reads LS_COLORS again.
    vosku::parse_ls_colors(value.c_str(), sink);
    // Names matched against the suffix entries it left: the value itself and its tail.
    (void)vosku::ls_suffix_color(value.c_str(), value.size());
    if (value.size() > 3) (void)vosku::ls_suffix_color(value.c_str() + 3, value.size() - 3);
    vosku::reset_ls_colors();
    return 0;
}
