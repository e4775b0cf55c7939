// Batch substitution: %0 to %9, %*, %% and %NAME% over a line and arguments taken from the
// input (the line, then the arguments, separated by zero bytes), with a few variables set; and
// the same line as a command a REXX program sends to CMD (%% and %NAME% only).
#include <string>
#include <string_view>
#include <vector>

#include "cmdproc/batch.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = vosku_fuzz::text_of(data, size);
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t zero = input.find('\0', start);
        parts.push_back(input.substr(start, zero == std::string::npos ? zero : zero - start));
        if (zero == std::string::npos) break;
        start = zero + 1;
    }
    const std::string line = parts[0];
    std::vector<std::string> args(parts.begin() + 1, parts.end());
    std::string all;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (i > 1) all += ' ';
        all += args[i];
    }
    const vosku::VariableLookup lookup = [](std::string_view name) -> const char* {
        if (name == "PATH") return "C:\\bin;C:\\usr\\bin";
        if (name == "EMPTY") return "";
        if (name == "PCT") return "%1%%";
        return nullptr;
    };
    const std::string result = vosku::cmdproc::substitute_batch_line(line, args, all, lookup);
    (void)result;
    // A command of a REXX program: the variables alone, the rest kept, cut at a limit.
    const std::string command = vosku::substitute_variables(line, lookup, 4096);
    (void)command;
    return 0;
}
