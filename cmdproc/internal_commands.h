// The internal commands of cmd.exe: the table, and one handler per command.
#pragma once

#include "cmdproc/line_parser.h"

#include <vector>

namespace vosku::cmdproc {

class Processor;

// A handler runs in the process that owns the redirected standard streams and returns the
// command's status.
using InternalHandler = int (*)(Processor& processor, const Command& command);

// The internal command that the command's first word names, case ignored, also in the glued
// forms "echo.", "cd..", "cd\", "path=dirs" and a bare drive "X:"; null when it names none. On a
// line handed over with /C (not `in_batch`) the names that are Linux programs on every system
// (date, time, mkdir, rmdir, rename) are those programs.
InternalHandler find_internal(const Command& command, bool in_batch);

// True for a command that leaves the error level as it was when it succeeds (ECHO, REM, GOTO
// and the other commands that only steer a batch file).
bool keeps_errorlevel(InternalHandler handler);

// The names of the internal commands in lower case, in the order HELP lists them (another name
// of a command after the command).
std::vector<const char*> internal_command_names();

int cmd_cd(Processor& processor, const Command& command);
int cmd_drive(Processor& processor, const Command& command);
int cmd_chcp(Processor& processor, const Command& command);
int cmd_cls(Processor& processor, const Command& command);
int cmd_detach(Processor& processor, const Command& command);
int cmd_dir(Processor& processor, const Command& command);
int cmd_echo(Processor& processor, const Command& command);
int cmd_exit(Processor& processor, const Command& command);
int cmd_help(Processor& processor, const Command& command);
int cmd_mode(Processor& processor, const Command& command);
int cmd_popd(Processor& processor, const Command& command);
int cmd_prompt(Processor& processor, const Command& command);
int cmd_pushd(Processor& processor, const Command& command);
int cmd_rem(Processor& processor, const Command& command);
int cmd_set(Processor& processor, const Command& command);
int cmd_start(Processor& processor, const Command& command);
int cmd_type(Processor& processor, const Command& command);
int cmd_ver(Processor& processor, const Command& command);

// The batch language (batch_control.cpp, batch_conditions.cpp).
int cmd_call(Processor& processor, const Command& command);
int cmd_endlocal(Processor& processor, const Command& command);
int cmd_extproc(Processor& processor, const Command& command);
int cmd_for(Processor& processor, const Command& command);
int cmd_goto(Processor& processor, const Command& command);
int cmd_if(Processor& processor, const Command& command);
int cmd_pause(Processor& processor, const Command& command);
int cmd_setlocal(Processor& processor, const Command& command);
int cmd_shift(Processor& processor, const Command& command);

// The file commands (copy_command.cpp, file_commands.cpp).
int cmd_copy(Processor& processor, const Command& command);
int cmd_del(Processor& processor, const Command& command);
int cmd_md(Processor& processor, const Command& command);
int cmd_move(Processor& processor, const Command& command);
int cmd_rd(Processor& processor, const Command& command);
int cmd_ren(Processor& processor, const Command& command);

// VOL, PATH, DATE and TIME (system_commands.cpp).
int cmd_date(Processor& processor, const Command& command);
int cmd_path(Processor& processor, const Command& command);
int cmd_time(Processor& processor, const Command& command);
int cmd_vol(Processor& processor, const Command& command);

} // namespace vosku::cmdproc
