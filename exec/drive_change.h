// A line that is only a drive ("d:"), which the executor carries out itself.
#pragma once

namespace vosku {

struct Session;

// True when `line` (leading blanks skipped) is a letter and ":" followed by its end or a blank.
bool is_bare_drive_change(const char* line);

// Makes the line's drive current; on success the directory left becomes cd's previous directory
// and CWD is updated; else error 0 with the line as context. Always 0.
int change_drive(Session& session, const char* line);

} // namespace vosku
