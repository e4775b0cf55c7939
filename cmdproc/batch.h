// Batch files (.cmd): the state of a running batch file, argument and variable substitution.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/percent_variables.h"
#include "cmdproc/line_parser.h"

namespace vosku::cmdproc {

// What SETLOCAL saves and ENDLOCAL puts back.
struct SavedLocal {
    std::vector<std::string> environment; // every NAME=value
    std::string directory;                // the current drive and directory, "C:\home\me"
};

// A batch file while it runs: its lines, its arguments, where it goes on, and what the
// control commands asked for.
// The text of a batch file, shared by the file and the subroutines CALL :label runs in it.
struct BatchText {
    std::string content;
    std::vector<std::size_t> line_starts; // offset of each line in content
};

struct BatchFrame {
    std::string host_path;
    std::string os2_path; // the file's full name, for %~f0 and its siblings
    std::shared_ptr<const BatchText> text;
    // A subroutine of the file (CALL :label): it ends at the end of the file, GOTO :EOF or
    // EXIT /B; a plain EXIT ends the file it runs in as well.
    bool subroutine = false;
    std::vector<std::string> args; // %0 to %9 (the file, then its arguments), moved by SHIFT
    std::string all_args;                 // %*: the arguments as started, joined by blanks
    std::size_t next_line = 0;
    std::vector<SavedLocal> locals; // SETLOCAL saves, innermost last
    // The rest of the current line is not run: GOTO jumped, the file ended or was replaced.
    bool stop_line = false;
    bool ended = false; // no further line runs
    // A batch file started without CALL takes this one's place once the line has unwound.
    bool replaced = false;
    std::string replacement_path;
    std::vector<std::string> replacement_args;
    // The frame of a REXX program: no lines of its own; its commands run as lines of it.
    bool rexx = false;

    std::size_t line_count() const { return text->line_starts.size(); }
    // The text of line i without its line end, up to a zero byte.
    std::string_view line(std::size_t i) const;
    // The index of the first line ":name" (case ignored, the label ends at a blank), or npos.
    std::size_t find_label(std::string_view name) const;
};

// SETLOCAL's save of the environment and the current directory, and ENDLOCAL's restore.
SavedLocal save_local();
void restore_local(const SavedLocal& saved);

class Processor;

// A line that grows past this by substitution is not run: "The command line is too long."
inline constexpr std::size_t max_batch_line = max_substituted_line;

// The variables of a line of the processor: those of the environment (variable_value), and
// ERRORLEVEL and CD, when no variable has the name, the error level and the current directory
// (their text kept in `storage`, which must outlive the lookup's use).
VariableLookup processor_variables(const Processor& processor, std::string& storage);

// Replaces %0 to %9 with args[0] to args[9] (nothing when missing), %~0 to %~9 with the same
// without quotes, and with the modifiers d, p, n, x and f between "~" and the digit with those
// parts of the full name (for %~..0 the name of the batch file, `file`, when given), %* with
// `all_args`, and %% and %NAME% as replace_variable_at does. A "%" that starts none of these is
// kept.
std::string substitute_batch_line(std::string_view line, const std::vector<std::string>& args,
                                  std::string_view all_args, const VariableLookup& lookup,
                                  std::string_view file = {});

// Quotes a word for a command line when it holds blanks, quotes or bytes that separate or
// redirect, so that the line parser gives the word back unchanged; `lead` tells the double-byte
// characters, kept whole as the parser keeps them.
std::string quote_word(std::string_view word, const LeadBytes& lead);

} // namespace vosku::cmdproc
