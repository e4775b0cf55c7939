// cmd.exe's program: "cmd.exe /C text..." runs the text as one line.
#include "cmdproc/entry.h"

#include "cmdproc/output.h"
#include "cmdproc/processor.h"
#include "platform/init.h"
#include "platform/pipeline.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace vosku::cmdproc {

namespace {

// The line of "cmd.exe /C text...": the arguments after "/C" joined with single blanks. False
// without "/C".
bool line_of(int argc, char** argv, std::string& line) {
    int first = 1;
    while (first < argc && std::strcmp(argv[first], "/C") != 0 &&
           std::strcmp(argv[first], "/c") != 0)
        ++first;
    if (first >= argc) return false;
    for (int i = first + 1; i < argc; ++i) {
        if (i > first + 1) line += ' ';
        line += argv[i];
    }
    return true;
}

} // namespace

int command_processor_main(int argc, char** argv) {
    ensure_standard_descriptors();
    platform_init();
    std::string line;
    if (!line_of(argc, argv, line)) {
        std::fputs("usage: cmd.exe /C command line\n", stderr);
        return 1;
    }
    Processor processor;
    int status = processor.run_line(from_host(std::move(line)), true);
    std::fflush(stdout);
    // A line whose last program a signal ended ends so too, so that the shell can tell it from
    // a program that exited with that number. Ctrl-C keeps its status: the shell knows it.
    const int signal = last_stage_signal();
    if (signal != 0 && signal != SIGINT && status == 128 + signal) end_by_signal(signal);
    return status;
}

void prepare_program_start(int argc, char** argv, ProgramStart& start) {
    start = ProgramStart();
    std::string line;
    if (!line_of(argc, argv, line)) return;
    Processor processor;
    processor.hand_over_line(from_host(std::move(line)), start);
}

} // namespace vosku::cmdproc
