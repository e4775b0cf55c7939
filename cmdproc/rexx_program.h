// REXX programs (.cmd files that begin with "/*") run inside this processor, and the
// subcommand environment "CMD" whose commands are lines of this processor.
#pragma once

#include "cmdproc/line_parser.h"
#include "platform/rexx.h"

#include <string>

namespace vosku::cmdproc {

class Processor;

// The processor that "CMD" commands run in while it lives (the innermost one counts).
class CmdEnvironmentScope {
public:
    explicit CmdEnvironmentScope(Processor& processor);
    ~CmdEnvironmentScope();
    CmdEnvironmentScope(const CmdEnvironmentScope&) = delete;
    CmdEnvironmentScope& operator=(const CmdEnvironmentScope&) = delete;
};

// The handler of "CMD": runs the command (host text) as one line of the processor in scope,
// the line's status as RC, an error condition for a status other than 0. Without a processor in
// scope the command fails (status 1). Returns 0.
unsigned long cmd_environment_command(const RexxString& command, unsigned short* flags,
                                      RexxString* result);

// Registers "CMD" and the RexxUtil package with the interpreter (once).
void register_cmd_environment();

// The argument string of a REXX program named by the command: the command's text after the
// program's name as typed (quotes kept), from its first non-blank byte.
std::string rexx_argument_string(const Command& command);

// True for RXQUEUE while a REXX program runs in this process: its lines go to the program's
// queue (without a program, RXQUEUE is whatever program the name finds).
bool is_rxqueue(const Command& command);

// RXQUEUE [queue] [/FIFO | /LIFO | /CLEAR] with `input`: each line onto the queue (the session
// queue when none is named), or the queue emptied. Status 0, or 1 after a message.
int queue_lines(const Command& command, const std::string& input);

// RXQUEUE with this process's standard input.
int run_rxqueue(const Command& command);

} // namespace vosku::cmdproc
