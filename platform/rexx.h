// The REXX interpreter, in the shell's own terms: strings, handler registration, running a program.
#pragma once

#include <cstdint>

namespace vosku {

// A REXX string: a length and the characters, not terminated. A null pointer in an argument
// list is an omitted argument.
struct RexxString {
    std::uint32_t length = 0;
    char* pointer = nullptr;
};

// Condition flags a command handler reports.
inline constexpr unsigned short rexx_command_ok = 0;
inline constexpr unsigned short rexx_command_error = 1;   // raises ERROR in the program
inline constexpr unsigned short rexx_command_failure = 2; // raises FAILURE in the program

// Runs one command that a program addressed to an environment. `result` comes pointing at the
// interpreter's buffer, its length the buffer's size; the handler writes its result there and sets
// the length, or points it at text of its own that stays valid until the handler returns (it is
// copied). Returns 0.
using RexxCommandHandler = unsigned long (*)(const RexxString& command, unsigned short* flags,
                                             RexxString* result);

// An external function: its name as the program called it (upper case), the arguments, the
// queue name. `result` as for a command handler. Returns 0, or non-zero to raise error 40
// ("Incorrect call to routine") in the program.
using RexxFunctionHandler = unsigned long (*)(const char* name, unsigned long count,
                                              const RexxString* arguments, const char* queue,
                                              RexxString* result);

// True when the shell was built with an interpreter and its library loads (on first use).
bool rexx_available();

// Makes `handler` the subcommand environment `name` for the rest of the process. 0, or the
// interpreter's code (10: already registered, which keeps the first handler).
unsigned long rexx_register_environment(const char* name, RexxCommandHandler handler);

// Makes `handler` the external function `name`. 0, or the interpreter's code (10: already
// registered).
unsigned long rexx_register_function(const char* name, RexxFunctionHandler handler);

// Runs the program in the file `program` (an OS/2 path) as a command, with `environment` as its
// initial command environment. The arguments are passed as the program's one argument string,
// joined by single blanks (a command takes one argument string). Stores the program's return
// code, cut to 16 bits, in *return_code. `result` offers a buffer (length = its size); when the
// program's result does not fit it points to storage of the interpreter's afterwards, to be given
// to rexx_free. Returns 0, the interpreter's negative code when the program could not be run
// (-3: not found or unreadable, or a syntax error's negative number), or 1 when no interpreter
// is available.
long rexx_start(int count, const RexxString* arguments, const char* program,
                const char* environment, short* return_code, RexxString* result);

// Frees storage the interpreter allocated for a result.
void rexx_free(void* memory);

} // namespace vosku
