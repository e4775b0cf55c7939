// START and DETACH: commands run in the background, not waited for.
#include "cmdproc/internal_commands.h"

#include "base/text.h"
#include "cmdproc/batch.h"
#include "cmdproc/processor.h"
#include "platform/environment.h"
#include "platform/pipeline.h"

#include <cstdio>
#include <string>

namespace vosku::cmdproc {

namespace {

// START options of OS/2 sessions: accepted, and of no effect on Linux.
const char* const start_options[] = {"/c",  "/f",  "/n",   "/b",   "/k",   "/i",  "/win",
                                     "/fs", "/pm", "/dos", "/max", "/min", "/pgm"};

bool is_start_option(const std::string& word) {
    for (const char* o : start_options)
        if (equal_ascii_nocase(word, o)) return true;
    return false;
}

// Opens the rest of the command in a new window of the terminal program VOSKU_TERMINAL:
// "VOSKU_TERMINAL -e cmd.exe /C words...".
int start_in_terminal(Processor& processor, const Command& command, std::size_t first,
                      const char* terminal) {
    Command launch;
    std::string_view rest = terminal;
    while (!rest.empty()) {
        std::size_t blank = rest.find(' ');
        std::string_view part = rest.substr(0, blank);
        if (!part.empty()) launch.words.push_back(Word{std::string(part), false});
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    if (launch.words.empty()) return 1;
    std::string line;
    for (std::size_t i = first; i < command.words.size(); ++i) {
        if (!line.empty()) line += ' ';
        line += quote_word(command.words[i].text, processor.lead_bytes());
    }
    launch.words.push_back(Word{"-e", false});
    launch.words.push_back(Word{self_path(), false});
    launch.words.push_back(Word{"/C", false});
    launch.words.push_back(Word{line, false});
    launch.redirections = command.redirections;
    // The arguments after "-e" are host text already: they go as given. The environment is
    // left alone, so the terminal and the processor in its window convert as this one does.
    long pid = processor.start_command(launch, 0, true, Processor::ArgumentForm::as_given);
    return pid < 0 ? 1 : 0;
}

} // namespace

int cmd_start(Processor& processor, const Command& command) {
    std::size_t first = 1;
    while (first < command.words.size() && !command.words[first].quoted &&
           is_start_option(command.words[first].text))
        ++first;
    if (first < command.words.size() && command.words[first].quoted) ++first; // the title
    if (first >= command.words.size()) return 0;
    const char* terminal = sys_getenv("VOSKU_TERMINAL");
    if (terminal && *terminal) return start_in_terminal(processor, command, first, terminal);
    return processor.start_command(command, first, false) < 0 ? 1 : 0;
}

int cmd_detach(Processor& processor, const Command& command) {
    if (command.words.size() < 2) {
        report_syntax_error();
        return 1;
    }
    long pid = processor.start_command(command, 1, true);
    if (pid < 0) return 1;
    std::printf("The Process Identification Number is %ld.\n", pid);
    return 0;
}

} // namespace vosku::cmdproc
