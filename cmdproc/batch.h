// Batch files (.cmd): the state of a running batch file, argument and variable substitution.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdproc/line_parser.h"

namespace vosku::cmdproc {

// What SETLOCAL saves and ENDLOCAL puts back.
struct SavedLocal {
    std::vector<std::string> environment; // every NAME=value
    std::string directory;                // the current drive and directory, "C:\home\me"
};

// A batch file while it runs: its lines, its arguments, where it goes on, and what the
// control commands asked for.
struct BatchFrame {
    std::string host_path;
    std::string content;
    std::vector<std::size_t> line_starts; // offset of each line in content
    std::vector<std::string> args;        // %0 to %9 (the file, then its arguments), moved by SHIFT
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

    // The text of line i without its line end, up to a zero byte.
    std::string_view line(std::size_t i) const;
    // The index of the first line ":name" (case ignored, the label ends at a blank), or npos.
    std::size_t find_label(std::string_view name) const;
};

// SETLOCAL's save of the environment and the current directory, and ENDLOCAL's restore.
SavedLocal save_local();
void restore_local(const SavedLocal& saved);

// Looks a variable up; null when it is not set.
using VariableLookup = std::function<const char*(std::string_view name)>;

// Replaces %0 to %9 with args[0] to args[9] (nothing when missing), %* with `all_args`, %% with
// %, and %NAME% with the variable's value (nothing when unset). A "%" that starts none of these
// is kept.
std::string substitute_batch_line(std::string_view line, const std::vector<std::string>& args,
                                  std::string_view all_args, const VariableLookup& lookup);

// Quotes a word for a command line when it holds blanks, quotes or bytes that separate or
// redirect, so that the line parser gives the word back unchanged; `lead` tells the double-byte
// characters, kept whole as the parser keeps them.
std::string quote_word(std::string_view word, const LeadBytes& lead);

} // namespace vosku::cmdproc
