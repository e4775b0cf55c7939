// Script recognition: the type of a program, the interpreter of a "#!" script, the command
// template of a script header and its expansion.
#pragma once

#include "base/str_buffer.h"

namespace vosku {

class LocalVariables;

// The low three bits of DosQueryAppType for `program` (2: a window-compatible text program), or
// -1 when the call fails.
int application_type(const char* program);

// The interpreter command of a "#!" script: the first line after "#!" with "/" turned into "\",
// put behind the drive of SCRIPTDRIVE when it begins with "/". Null when the file cannot be read
// or does not begin with "#!".
HeapString read_interpreter(const LocalVariables& variables, const char* path);

// The command template on line 15 of a file with a script header (a printable first line, lines
// 2 to 15 starting with a comment byte, line 2 with "soshdr/Qelt"); null without one.
HeapString read_script_header(const char* path);

// Appends `template_text` to `out` with "%0" as `path` in "/" form, "%@" as `arguments` and "%%"
// as "%". May raise StrBuffer::MallocError.
void expand_header_template(const char* template_text, const char* path, const char* arguments,
                            StrBuffer& out);

} // namespace vosku
