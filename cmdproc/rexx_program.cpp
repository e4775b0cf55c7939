// REXX programs inside this processor: run through the interpreter in this process, with "CMD"
// as their environment, so that the SET and CD of their commands and what VALUE sets in
// OS2ENVIRONMENT stay with the processor (and with a batch file that CALLed the program); and
// RXQUEUE, which feeds a running program's queue without a daemon.
#include "cmdproc/rexx_program.h"

#include "base/percent_variables.h"
#include "base/text.h"
#include "cmdproc/batch.h"
#include "cmdproc/processor.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/rexx_util.h"
#include "platform/state_registry.h"
#include "platform/transcode.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vosku::cmdproc {

namespace {

// The file's record: the processors whose REXX programs run now, innermost last, the RC text
// handed back, and whether the environment is registered (the interpreter keeps a registration;
// registering again after a reset is refused as a repeat, which is harmless).
struct CmdEnvironmentState {
    std::vector<Processor*> processors;
    std::string result;
    bool registered = false;
};
CmdEnvironmentState state;

void reset_cmd_environment() {
    state = CmdEnvironmentState();
}

const StateRecord cmd_environment_record("cmdproc/rexx_program", StateScope::program,
                                         reset_cmd_environment);

constexpr int max_rexx_depth = 32;

} // namespace

CmdEnvironmentScope::CmdEnvironmentScope(Processor& processor) {
    state.processors.push_back(&processor);
}

CmdEnvironmentScope::~CmdEnvironmentScope() {
    state.processors.pop_back();
}

unsigned long cmd_environment_command(const RexxString& command, unsigned short* flags,
                                      RexxString* result) {
    std::string text;
    if (command.pointer != nullptr) text.assign(command.pointer, command.length);
    // A line ends at a zero byte, as a batch file's does.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    int status = 1;
    if (!state.processors.empty()) {
        Processor& processor = *state.processors.back();
        std::string storage;
        std::string_view line = text_from_host(text, storage);
        // "@" before a command asks that it is not shown, as in a batch file.
        std::size_t start = 0;
        while (start < line.size() && is_blank(line[start]))
            ++start;
        if (start < line.size() && line[start] == '@') line.remove_prefix(start + 1);
        // The command is a line typed to the processor: "%NAME%" and "%%" are replaced (with
        // the environment as the commands before it left it), "%1" and "%*" kept as typed.
        std::string dynamic_value;
        const std::string expanded = substitute_variables(
            line, processor_variables(processor, dynamic_value), max_batch_line);
        if (BatchFrame* frame = processor.batch()) frame->stop_line = false;
        if (expanded.size() > max_batch_line) {
            std::fflush(stdout);
            std::fputs("The command line is too long.\n", stderr);
        } else {
            status = processor.run_line(expanded, false);
        }
        std::fflush(stdout);
    }
    *flags = status == 0 ? rexx_command_ok : rexx_command_error;
    state.result = std::to_string(status);
    result->pointer = state.result.data();
    result->length = static_cast<std::uint32_t>(state.result.size());
    return 0;
}

void register_cmd_environment() {
    if (state.registered) return;
    state.registered = true;
    rexx_register_environment("CMD", cmd_environment_command);
    register_rexx_util();
}

std::string rexx_argument_string(const Command& command) {
    std::string_view rest = std::string_view(command.text).substr(
        command.name_end < command.text.size() ? command.name_end : command.text.size());
    while (!rest.empty() && is_blank(rest.front()))
        rest.remove_prefix(1);
    return std::string(rest);
}

int Processor::run_rexx(const Program& program, const std::string& arguments) {
    if (!rexx_available()) {
        std::fflush(stdout);
        std::fputs("REXX is not available: the Regina library (libregina3) is not installed.\n",
                   stderr);
        return 1;
    }
    if (batch_depth_ >= max_rexx_depth) {
        std::fflush(stdout);
        std::fputs("Batch files are nested too deeply.\n", stderr);
        return 1;
    }
    register_cmd_environment();
    std::string os2_name;
    if (from_host(program.host_path.c_str(), os2_name) != NO_ERROR) os2_name = program.host_path;
    for (char& c : os2_name)
        if (c == '/') c = '\\';
    std::string storage;
    std::string host_arguments(text_to_host(arguments, storage));
    RexxString argument;
    argument.pointer = host_arguments.data();
    argument.length = static_cast<std::uint32_t>(host_arguments.size());

    // The program's commands are lines of a batch file of their own: the whole command table,
    // SETLOCAL put back when the program ends, and a batch file they name called, not chained.
    BatchFrame frame;
    frame.host_path = program.host_path;
    frame.rexx = true;
    BatchFrame* caller = batch_;
    batch_ = &frame;
    ++batch_depth_;
    RexxProgram run;
    run.name = os2_name.c_str();
    run.host_path = program.host_path.c_str();
    run.arguments = &argument;
    run.count = 1;
    run.call = RexxCall::command;
    run.environment = "CMD";
    char own[256];
    RexxString result;
    result.pointer = own;
    result.length = sizeof own;
    short code = 0;
    long started;
    {
        const CmdEnvironmentScope scope(*this);
        std::fflush(stdout);
        started = rexx_run(run, &code, &result);
        std::fflush(stdout);
    }
    if (result.pointer != own) rexx_free(result.pointer);
    --batch_depth_;
    batch_ = caller;
    if (!frame.locals.empty()) restore_local(frame.locals.front());
    if (started != 0) return static_cast<int>(started & 0xff);
    return code;
}

bool is_rxqueue(const Command& command) {
    if (rexx_depth() == 0 || command.words.empty()) return false;
    const std::string& name = command.words[0].text;
    return equal_ascii_nocase(name, "rxqueue") || equal_ascii_nocase(name, "rxqueue.exe");
}

// RXQUEUE [queue] [/FIFO | /LIFO | /CLEAR]: each line of `input` onto the queue.
int queue_lines(const Command& command, const std::string& input) {
    std::string queue;
    bool lifo = false;
    bool clear = false;
    for (std::size_t i = 1; i < command.words.size(); ++i) {
        const std::string& word = command.words[i].text;
        if (equal_ascii_nocase(word, "/fifo")) {
            lifo = false;
        } else if (equal_ascii_nocase(word, "/lifo")) {
            lifo = true;
        } else if (equal_ascii_nocase(word, "/clear")) {
            clear = true;
        } else if (!word.empty() && word[0] != '/' && queue.empty()) {
            queue = word;
        } else {
            report_syntax_error();
            return 1;
        }
    }
    if (clear) {
        std::string line;
        while (rexx_queue_pull(queue.c_str(), line)) {
        }
        return 0;
    }
    if (rexx_queue_lines(queue.c_str(), input, lifo) != 0) {
        std::fflush(stdout);
        std::fputs("RXQUEUE: the queue does not exist.\n", stderr);
        return 1;
    }
    return 0;
}

int run_rxqueue(const Command& command) {
    std::string input;
    const int scratch = open_scratch_file();
    if (scratch < 0) return 1;
    bool read = copy_stream(0, scratch) && read_scratch_file(scratch, input);
    close_descriptor(scratch);
    if (!read) return 1;
    return queue_lines(command, input);
}

} // namespace vosku::cmdproc
