// Running a batch file (.cmd) line by line in this processor.
#include "base/text.h"
#include "cmdproc/batch.h"
#include "cmdproc/output.h"
#include "cmdproc/processor.h"

#include "platform/environment.h"
#include "platform/pipeline.h"

#include <cstdio>

namespace vosku::cmdproc {

namespace {

constexpr int max_batch_depth = 32;
// A line that grows past this by substitution (a file that calls itself with its arguments
// doubled) ends the batch file instead of eating the memory.
constexpr std::size_t max_batch_line = std::size_t(1) << 20;

} // namespace

int Processor::run_batch(const Program& program, const std::vector<std::string>& args) {
    if (batch_depth_ >= max_batch_depth) {
        std::fflush(stdout);
        std::fputs("Batch files are nested too deeply.\n", stderr);
        return 1;
    }
    std::string content;
    if (!read_host_file(program.host_path.c_str(), content, std::string::npos)) {
        std::fflush(stdout);
        std::fputs("SYS0002: The system cannot find the file specified.\n", stderr);
        return 1;
    }
    content = from_host(std::move(content));
    std::vector<std::string> quoted;
    quoted.reserve(args.size());
    for (const std::string& a : args)
        quoted.push_back(quote_word(a));
    // Variable names ignore case, as the processor's environment does on OS/2.
    VariableLookup lookup = [](std::string_view name) {
        std::string key(name);
        if (const char* value = sys_getenv(key.c_str())) return value;
        for (char& c : key)
            c = ascii_upper(c);
        return sys_getenv(key.c_str());
    };

    ++batch_depth_;
    int status = 0;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty() && is_blank(line[0]))
            line.remove_prefix(1);
        if (!line.empty() && line[0] == '@') line.remove_prefix(1);
        std::string text = substitute_batch_line(line, quoted, lookup);
        if (text.size() > max_batch_line) {
            std::fflush(stdout);
            std::fputs("The command line is too long.\n", stderr);
            status = 1;
            break;
        }
        std::string_view trimmed = text;
        while (!trimmed.empty() && is_blank(trimmed.back()))
            trimmed.remove_suffix(1);
        if (equal_ascii_nocase(trimmed, "echo off") || equal_ascii_nocase(trimmed, "echo on"))
            continue;
        status = run_line(text, false);
        if (exit_requested_) {
            clear_exit(); // EXIT ends the batch file
            status = exit_status_;
            break;
        }
        if (status == interrupted_status) break;
    }
    --batch_depth_;
    return status;
}

} // namespace vosku::cmdproc
