// The internal commands of cmd.exe: the table, and one handler per command.
#pragma once

#include "cmdproc/line_parser.h"

namespace vosku::cmdproc {

class Processor;

// A handler runs in the process that owns the redirected standard streams and returns the
// command's status.
using InternalHandler = int (*)(Processor& processor, const Command& command);

// The internal command that the command's first word names, case ignored, also in the glued
// forms "echo.", "cd..", "cd\" and a bare drive "X:"; null when it names none.
InternalHandler find_internal(const Command& command);

int cmd_cd(Processor& processor, const Command& command);
int cmd_drive(Processor& processor, const Command& command);
int cmd_chcp(Processor& processor, const Command& command);
int cmd_cls(Processor& processor, const Command& command);
int cmd_detach(Processor& processor, const Command& command);
int cmd_dir(Processor& processor, const Command& command);
int cmd_echo(Processor& processor, const Command& command);
int cmd_exit(Processor& processor, const Command& command);
int cmd_mode(Processor& processor, const Command& command);
int cmd_rem(Processor& processor, const Command& command);
int cmd_set(Processor& processor, const Command& command);
int cmd_start(Processor& processor, const Command& command);
int cmd_type(Processor& processor, const Command& command);
int cmd_ver(Processor& processor, const Command& command);

} // namespace vosku::cmdproc
