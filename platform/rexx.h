// The REXX interpreter, in the shell's own terms: strings, handler registration, running a program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// interpreter's code (10: already registered, which keeps the first handler). In a process forked
// to run another program, the names the parent registered have no handler until registered again;
// a command addressed to one fails with RC -3.
unsigned long rexx_register_environment(const char* name, RexxCommandHandler handler);

// Makes `handler` the external function `name`. 0, or the interpreter's code (10: already
// registered; in a forked process, as for environments, a name the parent registered takes it).
// A handler registered with `os2_environment` runs with the process environment in OS/2 form
// (as the shell's and cmd.exe's own code expects it); without, in the form the program sees.
unsigned long rexx_register_function(const char* name, RexxFunctionHandler handler,
                                     bool os2_environment = true);

// How a program is called: as a command (one argument string), or as an external routine
// (any number of argument strings) by CALL or as a function.
enum class RexxCall { command, subroutine, function };

// A program to run.
struct RexxProgram {
    const char* name = nullptr;      // the OS/2 name the program knows itself by (PARSE SOURCE)
    const char* host_path = nullptr; // the file read
    const RexxString* arguments = nullptr;
    int count = 0; // a command takes at most one argument string, passed as given
    RexxCall call = RexxCall::command;
    const char* environment = nullptr; // the initial command environment
};

// Runs the program. Its text is read from host_path (up to a Ctrl-Z) and handed to the
// interpreter under `name`. External routines that are neither registered functions nor labels
// of the program are looked for as OS/2 looks for them: in the calling program's directory, the
// current directory, then along PATH, names matched without regard to letter case, a name
// without an extension as "name.cmd" (then ".rexx", ".rex"); one found runs in this process. Stores the program's return code,
// cut to 16 bits, in *return_code. `result` offers a buffer (length = its size); when the
// program's result does not fit it points to storage of the interpreter's afterwards, to be given
// to rexx_free; a null pointer means the program returned nothing. Returns 0, the interpreter's
// negative code when the program could not be run (-3: not found or unreadable, or a syntax
// error's negative number), or 1 when no interpreter is available.
long rexx_run(const RexxProgram& program, short* return_code, RexxString* result);

// The same for a program run as a command with `count` argument strings joined by single blanks
// into its one argument string.
long rexx_start(int count, const RexxString* arguments, const char* program,
                const char* environment, short* return_code, RexxString* result);

// The number of REXX programs running now in this process (0 outside them).
int rexx_depth();

// Adds a line to the queue named `queue` (null: the session queue) of the running programs,
// first in first out, or last in first out with `lifo`. 0, or the interpreter's code.
unsigned long rexx_queue_add(const char* queue, const char* data, std::size_t length, bool lifo);

// Adds each line of `input` (ended by a line feed, a carriage return before it dropped; a last
// line without one counts too) to the queue as rexx_queue_add does. 0, or the interpreter's code
// for the first line it refused.
unsigned long rexx_queue_lines(const char* queue, std::string_view input, bool lifo);

// Takes the next line of the queue (null: the session queue) without waiting; false when it is
// empty.
bool rexx_queue_pull(const char* queue, std::string& line);

// The number of lines in the session queue; 0 outside a program.
unsigned long rexx_queued();

// Reads the variable `name` of the running program (tails substituted as in VALUE). 0 when it
// is set, 1 when it is not (`value` is then the name in upper case), -1 for a name that is no
// symbol.
int rexx_fetch_variable(const char* name, std::string& value);

// Sets the variable `name` of the running program. False for a name that is no symbol.
bool rexx_set_variable(const char* name, std::string_view value);

// True when `name` is registered as an external function (letter case ignored).
bool rexx_function_registered(const char* name);

// Frees storage the interpreter allocated for a result.
void rexx_free(void* memory);

} // namespace vosku
