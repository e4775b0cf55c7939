// The shell as seen from a REXX program: the command environment "VOSKU" and the external
// function "VoskuLinein".
#pragma once

#include "platform/rexx.h"

namespace vosku {

struct Session;

// Registers the environments "VOSKU" and "CMD", the function "VoskuLinein", the shell's
// DIRECTORY and the RexxUtil package; failures (already registered) are ignored. Safe to repeat.
void register_rexx_bridge();

// Makes `session` the one the environment and the function work in for as long as it lives: the
// interpreter calls them back with no context of their own. A program that runs another (a
// command of it sources a REXX file) has it back when the inner one ends.
class RexxSessionScope {
public:
    explicit RexxSessionScope(Session& session);
    ~RexxSessionScope();
    RexxSessionScope(const RexxSessionScope&) = delete;
    RexxSessionScope& operator=(const RexxSessionScope&) = delete;

private:
    Session* outer_;
};

// The handler of "CMD": runs the command as a line of cmd.exe ("/C", a leading "@" dropped), its
// status as RC, an error condition for a status other than 0. Returns 0.
unsigned long cmd_command(const RexxString& command, unsigned short* flags, RexxString* result);

// DIRECTORY([dir]) in the shell: as the package's, and a change moves the shell as cd does (the
// previous directory and CWD follow).
unsigned long shell_directory(const char* name, unsigned long count, const RexxString* arguments,
                              const char* queue, RexxString* result);

// The handler of "VOSKU": runs the command as a typed line of the session of the running program
// without a command source (foreach reports that it is not available), flags
// rexx_command_error when the executor returned non-zero (or no program of the shell runs),
// result "0". Returns 0.
unsigned long vosku_command(const RexxString& command, unsigned short* flags, RexxString* result);

// VoskuLinein([prompt]): reads a command with the line editor (prompt, then "and.." for continued
// lines; the line joins the recall list). The result is the line, cut to the size of the result
// buffer, or the empty string for a blank line, end of input or an aborted line. A line feed
// follows on standard output. Returns 0.
unsigned long vosku_linein(const char* name, unsigned long count, const RexxString* arguments,
                           const char* queue, RexxString* result);

} // namespace vosku
