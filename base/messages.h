// The numbered error messages, their run-time overrides, and report().
#pragma once

#include <iterator>

namespace vosku {

// The catalogue, one row per message in code order: the name callers use, the code, the built-in
// text. The enum and the text table are both made from this list. Message files replace texts by
// position, so a code never changes: a new message goes at the end with the next code.
#define VOSKU_MESSAGES(X)                                                                          \
    X(msg_no_drive, 0, "Cannot find the specified drive.")                                         \
    X(msg_near_terminator, 1, "Too near terminate charactor.")                                     \
    X(msg_internal_error, 2, "Vosku's internal error.")                                            \
    X(msg_cannot_remove, 3, "Can't remove file(s).")                                               \
    X(msg_cannot_make_dir, 4, "Can't make directory(s).")                                          \
    X(msg_subject_ea, 5, "Can't write .SUBJECT extend attribute.")                                 \
    X(msg_comments_ea, 6, "Can't write .COMMENTS extend attribute.")                               \
    X(msg_bad_key_name, 7, "Invalid key name.")                                                    \
    X(msg_bad_keyset_name, 8, "Invalid keys-set name.")                                            \
    X(msg_bad_function_name, 9, "Invalid function name.")                                          \
    X(msg_long_variable_name, 10, "Too long variable name.")                                       \
    X(msg_input_redirect, 11, "Can't input-redirect on built-in commands.")                        \
    X(msg_bad_variable_name, 12, "Invalid variable name.")                                         \
    X(msg_cannot_open_output, 13, "Can't open output-redirect/pipe.")                              \
    X(msg_too_few_arguments, 14, "Too few arguments.")                                             \
    X(msg_too_deep, 15, "Too many nesting.")                                                       \
    X(msg_no_such_file, 16, "No such file.")                                                       \
    X(msg_no_such_alias, 17, "No such alias.")                                                     \
    X(msg_bad_home, 18, "Bad %HOME% directory.")                                                   \
    X(msg_no_such_directory, 19, "No such directory.")                                             \
    X(msg_unknown_option, 20, "Unknown Option.")                                                   \
    X(msg_dir_stack_empty, 21, "Dir Stack Empty.")                                                 \
    X(msg_no_file_or_directory, 22, "No such file or directory.")                                  \
    X(msg_no_current_directory, 23, "Can't get current directory.")                                \
    X(msg_stack_number, 24, "Too large stack number.")                                             \
    X(msg_missing, 25, "Missing.")                                                                 \
    X(msg_no_environment, 26, "No such environment variable.")                                     \
    X(msg_foreach_error, 27, "Error occurs in foreach loop.")                                      \
    X(msg_not_in_rexx, 28, "Not available in REXX Script")                                         \
    X(msg_memory, 29, "Memory allocation error.")                                                  \
    X(msg_dos_vdm, 30, "Current version of VOSKU does not support DOS/VDM.")                       \
    X(msg_dbcs_table, 31, "Can't get DBCS table from operating system.")                           \
    X(msg_no_cmd_exe, 32, "Not found CMD.EXE")                                                     \
    X(msg_bad_parameter, 33, "Bad parameter")                                                      \
    X(msg_ambiguous_redirect, 34, "Ambiguous Output Redirect")                                     \
    X(msg_event_not_found, 35, "Event Not Found")                                                  \
    X(msg_too_many_errors, 36, "Too Many Errors.")                                                 \
    X(msg_file_exists, 37, "File exists.")                                                         \
    X(msg_line_too_long, 38, "Line too long.")                                                     \
    X(msg_script_not_owned, 39, "Skipped: owned by another user.")                                 \
    X(msg_script_writable, 40, "Skipped: writable by group or others.")                            \
    X(msg_cannot_write_output, 41, "Can't write output-redirect/pipe.")                            \
    X(msg_disk_full, 42, "Disk full.")                                                             \
    X(msg_access_denied, 43, "Access denied.")                                                     \
    X(msg_script_unreadable, 44, "Skipped: cannot be read.")                                      \
    X(msg_script_unchecked, 45, "Skipped: cannot be checked.")                                     \
    X(msg_stopped_jobs, 46, "There are stopped jobs.")                                             \
    X(msg_no_such_job, 47, "No such job.")                                                         \
    X(msg_no_job_control, 48, "No job control in this shell.")                                     \
    X(msg_not_text, 49, "Not a text file.")                                                        \
    X(msg_script_link, 50, "Skipped: a symbolic link in the current directory.")                   \
    X(msg_script_directory_not_owned, 51, "Skipped: its directory belongs to another user.")       \
    X(msg_script_directory_writable, 52, "Skipped: its directory is writable by others.")

enum MessageCode : int {
#define VOSKU_MESSAGE_CODE(name, code, text) name = code,
    VOSKU_MESSAGES(VOSKU_MESSAGE_CODE)
#undef VOSKU_MESSAGE_CODE
};

// The built-in texts, indexed by code. Never change.
inline constexpr const char* builtin_messages[] = {
#define VOSKU_MESSAGE_TEXT(name, code, text) text,
    VOSKU_MESSAGES(VOSKU_MESSAGE_TEXT)
#undef VOSKU_MESSAGE_TEXT
};

inline constexpr int message_count = static_cast<int>(std::size(builtin_messages));
static_assert(message_count == 53, "the catalogue holds 53 messages, codes 0 to 52");

namespace message_catalogue {
// True when every row's code is its position in the list.
constexpr bool codes_follow_rows() {
    constexpr int codes[] = {
#define VOSKU_MESSAGE_NUMBER(name, code, text) code,
        VOSKU_MESSAGES(VOSKU_MESSAGE_NUMBER)
#undef VOSKU_MESSAGE_NUMBER
    };
    for (int i = 0; i < static_cast<int>(std::size(codes)); ++i)
        if (codes[i] != i) return false;
    return true;
}
} // namespace message_catalogue
static_assert(message_catalogue::codes_follow_rows(),
              "VOSKU_MESSAGES: each row's code must be its position (0, 1, 2, ...); do not "
              "renumber or reorder messages, add a new one at the end with the next code");

// The current text of `code`: the override when one is set, else the built-in text.
const char* message_text(MessageCode code);

// Writes each context string followed by ": ", then the current text of `code` and "\n", to the
// standard error stream. `contexts` is a list ended by a null pointer (null itself: no context).
// On a terminal the control characters of the contexts show as "?" (visible_text.h).
void report_list(MessageCode code, const char* const* contexts);

// report(code, context...): the same with the context strings as arguments; a null argument
// ends the list there.
template <class... Context> void report(MessageCode code, Context... contexts) {
    const char* list[] = {contexts..., nullptr};
    report_list(code, list);
}

// Replaces the text of message number `code` (a message file's position) with a copy of `text`;
// codes above 48 (or negative) are ignored.
void set_message(int code, const char* text);

// Installs the lines of a message file as overrides from code 0 upward ("#" lines and empty
// lines skipped; lines read with fetch_line into 256 bytes). Returns the number of lines taken,
// or -1 when the file cannot be opened.
[[nodiscard]] int load_messages(const char* path);

} // namespace vosku
