// "%NAME%" and "%%" in a command line, replaced as the command processor replaces them: in the
// lines of a batch file and in the commands a REXX program sends to the environment "CMD".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vosku {

// Looks a variable up; null when it is not set.
using VariableLookup = std::function<const char*(std::string_view name)>;

// A variable of the environment, its name's letter case ignored: the name as given, then in
// capitals (the processor's SET stores names in capitals); null when it is not set.
const char* variable_value(std::string_view name);

// At line[at] == '%': when "%%" or "%NAME%" starts there, appends "%" or the variable's value
// (nothing when unset) to `out`, moves `at` to the last byte it took and answers true. A "%"
// with no "%" after it, or whose would-be name holds a blank ("50% of 100%"), starts neither:
// false, and nothing is appended.
bool replace_variable_at(std::string_view line, std::size_t& at, const VariableLookup& lookup,
                         std::string& out);

// The variables of a line typed to the processor: the environment (variable_value), then
// ERRORLEVEL (`errorlevel()`, asked at each use) and CD (the current directory), whose value is
// kept in `storage` until the next such lookup.
VariableLookup command_line_variables(std::function<int()> errorlevel, std::string& storage);

// A line that grows past this by substitution (a batch file that calls itself with its
// arguments doubled, a REXX command full of a long variable) is not run.
inline constexpr std::size_t max_substituted_line = std::size_t(1) << 20;

// The line with every "%%" and "%NAME%" replaced; any other "%" ("%1", "%*", a lone one) is
// kept as typed, as on a line typed to the processor. The work stops once the text is longer
// than `limit`: a result longer than it is cut short, to be refused.
std::string substitute_variables(std::string_view line, const VariableLookup& lookup,
                                 std::size_t limit = std::string::npos);

} // namespace vosku
