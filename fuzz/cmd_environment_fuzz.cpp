// The subcommand environment CMD of REXX programs: each line of the input is a command string a
// program addresses to CMD, run as a line of cmd.exe's processor in the private directory, as
// cmd_environment_command runs it; its RC must be the status it reports. No program starts (the
// platform's starts go to the harness's stand-ins), and a batch file a command names does not
// run either: it could name itself without end.
#include <cstdlib>
#include <string>
#include <vector>

#include "cmdproc/processor.h"
#include "cmdproc/rexx_program.h"
#include "fuzz/harness.h"
#include "platform/pipeline.h"

using namespace vosku;

extern "C" int __wrap__ZN5vosku12run_pipelineERSt6vectorINS_12ProgramStageESaIS1_EERKS0_IiSaIiEE(
    std::vector<ProgramStage>&, const std::vector<int>&) {
    return 127;
}

extern "C" void __wrap__ZN5vosku12exec_programEPKcPKPcS4_(const char*, char* const*, char* const*) {
}

extern "C" long __wrap__ZN5vosku16start_backgroundERKNS_12ProgramStageENS_10BackgroundERKSt6vectorIiSaIiEE(
    const ProgramStage&, Background, const std::vector<int>&) {
    return -1;
}

extern "C" int
__wrap__ZN5vosku7cmdproc9Processor9run_batchERKNS0_7ProgramERKSt6vectorINSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaISB_EE(
    void*, const void*, const void*) {
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    cmdproc::Processor processor;
    {
        const cmdproc::CmdEnvironmentScope scope(processor);
        int commands = 0;
        for (std::size_t pos = 0; pos <= input.size() && commands < 32; ++commands) {
            std::size_t end = input.find('\n', pos);
            if (end == std::string::npos) end = input.size();
            std::string command = input.substr(pos, end - pos);
            pos = end + 1;
            RexxString text;
            text.pointer = command.data();
            text.length = static_cast<std::uint32_t>(command.size());
            char own[256];
            RexxString result;
            result.pointer = own;
            result.length = sizeof own;
            unsigned short flags = 0;
            if (cmdproc::cmd_environment_command(text, &flags, &result) != 0) __builtin_trap();
            const std::string rc(result.pointer, result.length);
            char* rest = nullptr;
            const long status = std::strtol(rc.c_str(), &rest, 10);
            if (rc.empty() || *rest != '\0') __builtin_trap();
            if ((status == 0) != (flags == rexx_command_ok)) __builtin_trap();
            if (processor.exit_requested()) break;
        }
    }
    vosku_fuzz::empty_sandbox();
    vosku_fuzz::reset_session();
    return 0;
}
