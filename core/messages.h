// The numbered error messages, their run-time overrides, and report().
#pragma once

namespace vosku {

inline constexpr int message_count = 38;

// Message codes, in table order.
enum MessageCode : int {
    msg_no_drive = 0,              // "Cannot find the specified drive."
    msg_near_terminator = 1,       // "Too near terminate charactor."
    msg_internal_error = 2,        // "Vosku's internal error."
    msg_cannot_remove = 3,         // "Can't remove file(s)."
    msg_cannot_make_dir = 4,       // "Can't make directory(s)."
    msg_subject_ea = 5,            // "Can't write .SUBJECT extend attribute."
    msg_comments_ea = 6,           // "Can't write .COMMENTS extend attribute."
    msg_bad_key_name = 7,          // "Invalid key name."
    msg_bad_keyset_name = 8,       // "Invalid keys-set name."
    msg_bad_function_name = 9,     // "Invalid function name."
    msg_long_variable_name = 10,   // "Too long variable name."
    msg_input_redirect = 11,       // "Can't input-redirect on built-in commands."
    msg_bad_variable_name = 12,    // "Invalid variable name."
    msg_cannot_open_output = 13,   // "Can't open output-redirect/pipe."
    msg_too_few_arguments = 14,    // "Too few arguments."
    msg_too_deep = 15,             // "Too many nesting."
    msg_no_such_file = 16,         // "No such file."
    msg_no_such_alias = 17,        // "No such alias."
    msg_bad_home = 18,             // "Bad %HOME% directory."
    msg_no_such_directory = 19,    // "No such directory."
    msg_unknown_option = 20,       // "Unknown Option."
    msg_dir_stack_empty = 21,      // "Dir Stack Empty."
    msg_no_file_or_directory = 22, // "No such file or directory."
    msg_no_current_directory = 23, // "Can't get current directory."
    msg_stack_number = 24,         // "Too large stack number."
    msg_missing = 25,              // "Missing."
    msg_no_environment = 26,       // "No such environment variable."
    msg_foreach_error = 27,        // "Error occurs in foreach loop."
    msg_not_in_rexx = 28,          // "Not available in REXX Script"
    msg_memory = 29,               // "Memory allocation error."
    msg_dos_vdm = 30,              // "Current version of VOSKU does not support DOS/VDM."
    msg_dbcs_table = 31,           // "Can't get DBCS table from operating system."
    msg_no_cmd_exe = 32,           // "Not found CMD.EXE"
    msg_bad_parameter = 33,        // "Bad parameter"
    msg_ambiguous_redirect = 34,   // "Ambiguous Output Redirect"
    msg_event_not_found = 35,      // "Event Not Found"
    msg_too_many_errors = 36,      // "Too Many Errors."
    msg_file_exists = 37,          // "File exists."
};

// The built-in texts, indexed by code. Never change.
extern const char* const builtin_messages[message_count];

// The current text of `code` (0..37): the override when one is set, else the built-in text.
const char* message_text(int code);

// Writes each context string followed by ": ", then the current text of `code` and "\n", to the
// standard error stream. `contexts` is a list ended by a null pointer (null itself: no context).
void report_list(int code, const char* const* contexts);

// report(code, context...): the same with the context strings as arguments; a null argument
// ends the list there.
template <class... Context> void report(int code, Context... contexts) {
    const char* list[] = {contexts..., nullptr};
    report_list(code, list);
}

// Replaces the text of `code` with a copy of `text`; codes above 37 (or negative) are ignored.
void set_message(int code, const char* text);

// Installs the lines of a message file as overrides from code 0 upward ("#" lines and empty
// lines skipped; lines read with fetch_line into 256 bytes). Returns the number of lines taken,
// or -1 when the file cannot be opened.
int load_messages(const char* path);

} // namespace vosku
