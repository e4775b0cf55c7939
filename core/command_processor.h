// Finding the command processor at start-up.
#pragma once

#include <cstddef>

namespace vosku {

struct Session;

// CMD.EXE along the session's PATH only (the current directory only when PATH names it), else the cmd.exe
// installed beside the shell; a file that another user owns, or that its group or others may
// write, is skipped with a line naming it and why. The path found, absolute, goes into `buffer`.
// False when none is found.
bool find_command_processor(const Session& session, char* buffer, std::size_t size);

} // namespace vosku
