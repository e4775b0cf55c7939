// The options: 35 named process-wide switches, their variables and the table that names them.
#pragma once

namespace vosku {

// One row of the options table.
struct OptionEntry {
    const char* name; // lower case; null in the row that ends the table
    int* variable;    // the option's current value
    int on_value;     // stored when switched on
    int off_value;    // stored when switched off
};

inline constexpr int option_count = 35;

// The rows in alphabetical order, then a row whose name is null.
extern const OptionEntry option_table[option_count + 1];

// Looks `name` up ignoring ASCII letter case, in table order; stores the row's on_value (on !=
// 0) or off_value. 0, or -1 when no row matches.
[[nodiscard]] int set_option(const char* name, int on);

// The row named `name` (ignoring case), or null.
const OptionEntry* find_option(const char* name);

// True when the row's variable currently equals its on_value (the "+" of the listing).
inline bool option_is_on(const OptionEntry& entry) {
    return *entry.variable == entry.on_value;
}

// The option variables, with their defaults. All hold 1 (on) or 0 (off), except
// option_complete_tail_slash, which holds the character '/' (on) or '\\' (off, the default).
extern int option_amp_detach;                     // off
extern int option_amp_start;                      // on
extern int option_anywhere_history;               // off
extern int option_auto_close;                     // on
extern int option_backquote;                      // on
extern int option_backquote_in_quote;             // off
extern int option_beep;                           // on
extern int option_cd_goto_home;                   // off
extern int option_cmdlike_crlf;                   // off
extern int option_complete_etc;                   // off
extern int option_complete_hidden;                // off
extern int option_complete_tail_slash;            // '\\'
extern int option_complete_tilda;                 // off
extern int option_ctrl_d_eof;                     // off
extern int option_debug;                          // off
extern int option_direct_key;                     // off
extern int option_dots;                           // on
extern int option_echo;                           // off
extern int option_esc_key_sequences;              // off
extern int option_history_in_doublequote;         // off
extern int option_honest;                         // off
extern int option_icanna;                         // off
extern int option_ignore_cases;                   // on
extern int option_noclobber;                      // off
extern int option_printexitvalue;                 // off
extern int option_prompt_even_piped;              // on
extern int option_script;                         // on
extern int option_script_cache;                   // on
extern int option_semicolon;                      // on
extern int option_single_quote;                   // off
extern int option_slash_to_backslash_after_tilda; // on
extern int option_sos;                            // off
extern int option_tilda_home;                     // on
extern int option_tilda_without_root;             // off
extern int option_vio;                            // on

} // namespace vosku
