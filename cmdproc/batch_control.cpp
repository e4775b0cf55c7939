// The commands that steer a batch file: GOTO, CALL, SHIFT, SETLOCAL, ENDLOCAL, PAUSE, EXTPROC.
#include "cmdproc/batch.h"
#include "cmdproc/internal_commands.h"
#include "cmdproc/output.h"
#include "cmdproc/processor.h"

#include "base/text.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/keyboard.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace vosku::cmdproc {

namespace {

// Steers a running batch file by changing its BatchFrame, which run_batch_lines looks at again
// between lines. GOTO moves next_line, SHIFT drops an argument, and SETLOCAL and ENDLOCAL push and
// pop saves on locals; without a batch file they find a null frame and return 0. Saves still left
// when the file ends are undone by run_batch, which restores the outermost one. CALL builds a new
// command from its remaining words for run_called, and PAUSE passes Ctrl-C on as
// interrupted_status.
std::string_view name_of(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

} // namespace

SavedLocal save_local() {
    SavedLocal saved;
    for (char* const* e = sys_environ(); e && *e; ++e)
        saved.environment.emplace_back(*e);
    char directory[4200];
    if (sys_getcwd(directory, sizeof directory) == 0) saved.directory = directory;
    return saved;
}

void restore_local(const SavedLocal& saved) {
    // The names are copied out first, because removing a variable could shift the array while it
    // is being walked.
    std::vector<std::string> names;
    for (char* const* e = sys_environ(); e && *e; ++e)
        names.emplace_back(name_of(*e));
    for (const std::string& name : names) {
        bool kept = std::any_of(saved.environment.begin(), saved.environment.end(),
                                [&](const std::string& s) { return name_of(s) == name; });
        if (!kept) sys_unsetenv(name.c_str());
    }
    for (const std::string& entry : saved.environment) {
        std::size_t eq = entry.find('=');
        // An entry with no "=" or with nothing before it has no name to set.
        if (eq == std::string::npos || eq == 0) continue;
        std::string name = entry.substr(0, eq);
        const char* now = sys_getenv(name.c_str());
        if (!now || entry.compare(eq + 1, std::string::npos, now) != 0)
            sys_setenv(name.c_str(), entry.c_str() + eq + 1);
    }
    // The directory is empty when save_local could not read it; the current one is then kept.
    if (!saved.directory.empty() && sys_chdir_drive(saved.directory.c_str()) != 0) {
        std::fflush(stdout);
        put_text("The system cannot find the path specified: " + saved.directory + "\n", stderr);
    }
}

int cmd_goto(Processor& processor, const Command& command) {
    BatchFrame* frame = processor.batch();
    if (!frame) return 0;
    std::string label = command.words.size() > 1 ? command.words[1].text : std::string();
    // GOTO :EOF goes to the end: of the file, or of the subroutine CALL :label runs.
    bool to_end = equal_ascii_nocase(label, ":eof");
    if (!label.empty() && label[0] == ':') label.erase(0, 1);
    if (label.empty()) {
        report_syntax_error();
        return 1;
    }
    frame->stop_line = true;
    if (to_end) {
        frame->ended = true;
        return 0;
    }
    std::size_t line = frame->find_label(label);
    if (line == std::string_view::npos) {
        std::fflush(stdout);
        put_text("The system cannot find the batch label specified - " + label + "\n", stderr);
        frame->ended = true;
        return 1;
    }
    frame->next_line = line + 1;
    return 0;
}

// CALL runs the rest of its command; its redirections are in place already. CALL :label runs
// a part of the running batch file as a subroutine.
int cmd_call(Processor& processor, const Command& command) {
    if (command.words.size() < 2) return 0;
    const Word& target = command.words[1];
    if (!target.quoted && target.text.size() > 1 && target.text[0] == ':') {
        if (!processor.batch()) {
            report_syntax_error("CALL " + target.text + " outside a batch file.");
            return 1;
        }
        std::vector<std::string> args;
        for (std::size_t i = 1; i < command.words.size(); ++i)
            args.push_back(command.words[i].text);
        return processor.run_subroutine(std::string_view(target.text).substr(1), args);
    }
    Command rest;
    rest.words.assign(command.words.begin() + 1, command.words.end());
    std::string_view text = std::string_view(command.text).substr(command.name_end);
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    rest.text = std::string(text);
    bool quoted = false;
    std::size_t end = 0;
    for (; end < rest.text.size(); ++end) {
        if (rest.text[end] == '"') quoted = !quoted;
        if (!quoted && is_blank(rest.text[end])) break;
    }
    rest.name_end = end;
    return processor.run_called(rest);
}

int cmd_shift(Processor& processor, const Command&) {
    BatchFrame* frame = processor.batch();
    // Dropping the front moves %1 to %0 and %2 to %1; all_args is untouched, so %* stays the same.
    if (frame && !frame->args.empty()) frame->args.erase(frame->args.begin());
    return 0;
}

// SETLOCAL [ENABLEEXTENSIONS | DISABLEDELAYEDEXPANSION]: the extensions are always on and
// delayed expansion ("!name!") is never done, so those are accepted; what would ask for anything
// else is refused by name, never ignored.
int cmd_setlocal(Processor& processor, const Command& command) {
    for (std::size_t i = 1; i < command.words.size(); ++i) {
        const std::string& w = command.words[i].text;
        if (equal_ascii_nocase(w, "enableextensions") ||
            equal_ascii_nocase(w, "disabledelayedexpansion"))
            continue;
        report_syntax_error("SETLOCAL " + w + " is not known.");
        return 1;
    }
    if (BatchFrame* frame = processor.batch()) frame->locals.push_back(save_local());
    return 0;
}

int cmd_endlocal(Processor& processor, const Command&) {
    BatchFrame* frame = processor.batch();
    if (!frame || frame->locals.empty()) return 0;
    // The innermost save is restored first, so nested SETLOCALs unwind in reverse order.
    restore_local(frame->locals.back());
    frame->locals.pop_back();
    return 0;
}

// Waits for a key when someone can press one; Ctrl-C ends the batch file.
int cmd_pause(Processor&, const Command&) {
    if (!sys_isatty(stdin)) return 0;
    std::fputs("Press any key when ready . . . ", stdout);
    std::fflush(stdout);
    int key = kbd_char_in();
    if (key == 0) kbd_char_in(); // the scan code of an extended key
    kbd_restore_mode();
    std::fputs("\n", stdout);
    return key == 3 ? interrupted_status : 0;
}

// EXTPROC acts only as the first line of a batch file (where the file is run with it);
// anywhere else it does nothing.
int cmd_extproc(Processor&, const Command&) {
    return 0;
}

} // namespace vosku::cmdproc
