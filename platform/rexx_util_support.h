// What the functions of RexxUtil share: their arguments as text of the process code page, their
// results, stems set in the calling program.
#pragma once

#include <string>
#include <string_view>

#include "platform/rexx.h"

namespace vosku::rexxutil {

// Argument i (0-based): present, and its text converted from the host encoding.
bool present(unsigned long count, const RexxString* arguments, unsigned long i);
std::string text(unsigned long count, const RexxString* arguments, unsigned long i);
// The argument's bytes as given.
std::string bytes(unsigned long count, const RexxString* arguments, unsigned long i);

// Hands `value` (process code page text; converted to the host encoding) back as the result.
// Returns 0 for the handler to return.
unsigned long answer(RexxString* result, std::string_view value);
unsigned long answer(RexxString* result, long number);
// The same without conversion.
unsigned long answer_bytes(RexxString* result, std::string_view value);

// Sets stem.i (`stem` with or without its final dot) to `value` (process code page text).
bool set_stem(const std::string& stem, unsigned long index, std::string_view value);
bool set_stem_count(const std::string& stem, unsigned long count);

// The full OS/2 form of a name ("C:\\dir\\name"), each existing component spelled as the
// directory holds it.
std::string on_disk_name(const std::string& name);

// The error the interpreter reports for a wrong call (error 40).
inline constexpr unsigned long bad_call = 40;

} // namespace vosku::rexxutil
