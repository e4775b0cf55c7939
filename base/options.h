// The options: 36 named process-wide switches, their variables and the table that names them.
#pragma once

namespace vosku {

// One row of the options table.
struct OptionEntry {
    const char* name; // lower case; null in the row that ends the table
    int* variable;    // the option's current value
    int on_value;     // stored when switched on
    int off_value;    // stored when switched off
    // A variable of the environment that follows the option for the programs the shell starts
    // ("1" while it is on, removed while it is off), or null.
    const char* environment = nullptr;
};

inline constexpr int option_count = 36;

// The rows in alphabetical order, then a row whose name is null.
extern const OptionEntry option_table[option_count + 1];

// Looks `name` up ignoring ASCII letter case, in table order; stores the row's on_value (on !=
// 0) or off_value, and sets or removes the row's environment variable. 0, or -1 when no row
// matches.
[[nodiscard]] int set_option(const char* name, int on);

// The row named `name` (ignoring case), or null.
const OptionEntry* find_option(const char* name);

// True when the row's variable currently equals its on_value (the "+" of the listing).
inline bool option_is_on(const OptionEntry& entry) {
    return *entry.variable == entry.on_value;
}

// The option variables, with their defaults. All hold 1 (on) or 0 (off), except
// complete_tail_slash, which holds the character '/' (on) or '\\' (off, the default). The options
// are process-wide, as the design keeps them: one record, read by name wherever an option counts.
struct Options {
    int amp_detach = 0;
    int amp_start = 1;
    int anywhere_history = 0;
    int auto_close = 1;
    int backquote = 1;
    int backquote_in_quote = 0;
    int beep = 1;
    int cd_goto_home = 0;
    int cmdlike_crlf = 0;
    int complete_etc = 0;
    int complete_hidden = 0;
    int complete_tail_slash = '\\';
    int complete_tilda = 0;
    int ctrl_d_eof = 0;
    int debug = 0;
    int direct_key = 0;
    int dots = 1;
    int echo = 0;
    int esc_key_sequences = 0;
    int history_in_doublequote = 0;
    int honest = 0;
    int icanna = 0;
    int ignore_cases = 1;
    int noclobber = 0;
    int path_only = 0;
    int printexitvalue = 0;
    int prompt_even_piped = 1;
    int script = 1;
    int script_cache = 1;
    int semicolon = 1;
    int single_quote = 0;
    int slash_to_backslash_after_tilda = 1;
    int sos = 0;
    int tilda_home = 1;
    int tilda_without_root = 0;
    int vio = 1;
};
extern Options shell_options;

} // namespace vosku
