// Redirections of one statement: the three slots, their parser, the canonical form handed to the
// command processor, and the output stream a built-in writes to.
#pragma once

#include <cstdio>

#include "platform/os2_types.h"

namespace vosku {

class ArgList;
class StrBuffer;

// Raised when a redirection would overwrite an existing file while the `noclobber` option is on.
struct Noclobber {};

// One redirection of a statement; every ArgList holds three, for descriptors 0, 1 and 2.
struct RedirectSlot {
    static constexpr unsigned char append = 1; // ">>"
    static constexpr unsigned char force = 2;  // ">!"
    static constexpr unsigned char pipe = 4;   // `stream` is a pipe into a command
    static constexpr unsigned char no_duplicate = 255;

    unsigned char flags = 0;
    unsigned char duplicate = no_duplicate; // target descriptor of "2>&1" and the like
    std::FILE* stream = nullptr;            // opened for a built-in; closed by reset()
    int target_length = 0;
    const char* target = nullptr; // into the line, exactly as typed (quotes kept), not terminated

    // True when the slot names neither a target nor a duplication.
    bool empty() const { return target == nullptr && duplicate == no_duplicate; }

    // Flushes and closes the stream (a pipe waits for its command) and clears `stream`. 0, or
    // the reason a write to it failed (platform/files.h, sys_write_status).
    APIRET close_stream();

    // close_stream(), then forgets target, length, flags and duplication.
    void reset();
};

// Parses the redirection at args.cursor (which begins "<", ">", "1>" or "2>") into its slot and
// advances the cursor. Returns 0, or -1 (and sets args.parse_error) when the target is missing.
[[nodiscard]] int parse_redirection(ArgList& args);

// Raises Noclobber when the `noclobber` option is on and the slot's plain ">" target (neither
// ">>" nor ">!") names an existing file other than the null device.
void check_noclobber(const RedirectSlot& slot);

// check_noclobber for the output and error targets of every statement of `line` (text that is
// handed on without the alias pass, as the command after "end |" of foreach).
void check_noclobber_of_line(const char* line);

// Appends the statement's redirections in canonical form (" <in", " 1>out ", " 2>>err ",
// " 2>&1 "), each target as typed but so that the command processor reads the name the shell
// reads (base/redirect_target.h). Checks the output and error targets with check_noclobber.
void append_redirections(const ArgList& args, StrBuffer& out);

// The stream a built-in writes its normal output to: the redirected file, a pipe into the rest of
// the line, or standard output. Null when it cannot be opened (callers report error 13); error 34
// is reported here for ">file |". The ArgList owns any stream opened; a later call gives the
// stream opened first. A file named as the null device (NUL) is the null device.
std::FILE* open_output(ArgList& args);

// After a built-in ran: flushes and closes the stream open_output gave it (a pipe waits for its
// command), and flushes standard output when `standard_output_written` says the built-in wrote
// to it. A write to either that failed is reported (error 42 for a full disk, else 41) with the
// command's name and, for a file, the file's; the result is then false. A pipe whose reader
// stopped reading is no failure.
[[nodiscard]] bool close_output(ArgList& args, const char* command, bool standard_output_written);

// Copies the file name the slot's target gives (base/redirect_target.h: quotes and escaping
// carets removed, double-byte characters whole) into `buffer`, of target_length + 1 bytes.
void unquote_target(const RedirectSlot& slot, char* buffer);

} // namespace vosku
