// SET /A: integer arithmetic on environment variables.
#pragma once

#include <string>
#include <string_view>

namespace vosku::cmdproc {

// Evaluates the expressions of SET /A (separated by ","): numbers (decimal, 0x hex, 0 octal),
// variable names (an unset or non-numeric one is 0), ( ), the unary ! ~ - +, * / %, + -, << >>,
// &, ^, | and the assignments = *= /= %= += -= &= ^= |= <<= >>=, which set the variable. The
// arithmetic is that of 32-bit signed integers; double quotes are ignored. Returns true with the
// value of the last expression, or false with the message in `error`.
bool evaluate_arithmetic(std::string_view text, long& result, std::string& error);

} // namespace vosku::cmdproc
