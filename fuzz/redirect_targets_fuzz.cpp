// Differential fuzz target: the shell and cmd.exe read the same redirection targets in any line
// (fuzz/target_readings.h). The first byte picks the code page: odd bytes 932, even ones none.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/target_readings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string difference = vosku::fuzz::target_disagreement(line, (data[0] & 1) != 0);
    if (!difference.empty()) {
        std::fprintf(stderr, "targets read differently: %s\n", difference.c_str());
        std::abort();
    }
    return 0;
}
