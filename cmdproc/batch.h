// Batch files (.cmd): argument and variable substitution, and running their lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vosku::cmdproc {

// Looks a variable up; null when it is not set.
using VariableLookup = std::function<const char*(std::string_view name)>;

// Replaces %0 to %9 with args[0] to args[9] (nothing when missing), %* with args[1] onward
// joined by blanks, %% with %, and %NAME% with the variable's value (nothing when unset). A
// "%" that starts none of these is kept.
std::string substitute_batch_line(std::string_view line, const std::vector<std::string>& args,
                                  const VariableLookup& lookup);

// Quotes a word for a command line when it holds blanks, quotes or bytes that separate or
// redirect, so that the line parser gives the word back unchanged.
std::string quote_word(std::string_view word);

} // namespace vosku::cmdproc
