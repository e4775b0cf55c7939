// The options table: 35 rows in alphabetical order, their variables and set_option.
#include "base/options.h"

#include <string>

#include "base/text.h"
#include "platform/state_registry.h"

namespace vosku {

int option_amp_detach = 0;
int option_amp_start = 1;
int option_anywhere_history = 0;
int option_auto_close = 1;
int option_backquote = 1;
int option_backquote_in_quote = 0;
int option_beep = 1;
int option_cd_goto_home = 0;
int option_cmdlike_crlf = 0;
int option_complete_etc = 0;
int option_complete_hidden = 0;
int option_complete_tail_slash = '\\';
int option_complete_tilda = 0;
int option_ctrl_d_eof = 0;
int option_debug = 0;
int option_direct_key = 0;
int option_dots = 1;
int option_echo = 0;
int option_esc_key_sequences = 0;
int option_history_in_doublequote = 0;
int option_honest = 0;
int option_icanna = 0;
int option_ignore_cases = 1;
int option_noclobber = 0;
int option_printexitvalue = 0;
int option_prompt_even_piped = 1;
int option_script = 1;
int option_script_cache = 1;
int option_semicolon = 1;
int option_single_quote = 0;
int option_slash_to_backslash_after_tilda = 1;
int option_sos = 0;
int option_tilda_home = 1;
int option_tilda_without_root = 0;
int option_vio = 1;

constexpr OptionEntry option_table[option_count + 1] = {
    {"amp_detach", &option_amp_detach, 1, 0},
    {"amp_start", &option_amp_start, 1, 0},
    {"anywhere_history", &option_anywhere_history, 1, 0},
    {"auto_close", &option_auto_close, 1, 0},
    {"backquote", &option_backquote, 1, 0},
    {"backquote_in_quote", &option_backquote_in_quote, 1, 0},
    {"beep", &option_beep, 1, 0},
    {"cd_goto_home", &option_cd_goto_home, 1, 0},
    {"cmdlike_crlf", &option_cmdlike_crlf, 1, 0},
    {"complete_etc", &option_complete_etc, 1, 0},
    {"complete_hidden", &option_complete_hidden, 1, 0},
    {"complete_tail_slash", &option_complete_tail_slash, '/', '\\'},
    {"complete_tilda", &option_complete_tilda, 1, 0},
    {"ctrl_d_eof", &option_ctrl_d_eof, 1, 0},
    {"debug", &option_debug, 1, 0},
    {"direct_key", &option_direct_key, 1, 0},
    {"dots", &option_dots, 1, 0},
    {"echo", &option_echo, 1, 0},
    {"esc_key_sequences", &option_esc_key_sequences, 1, 0},
    {"history_in_doublequote", &option_history_in_doublequote, 1, 0},
    {"honest", &option_honest, 1, 0},
    {"icanna", &option_icanna, 1, 0},
    {"ignore_cases", &option_ignore_cases, 1, 0},
    {"noclobber", &option_noclobber, 1, 0},
    {"printexitvalue", &option_printexitvalue, 1, 0},
    {"prompt_even_piped", &option_prompt_even_piped, 1, 0},
    {"script", &option_script, 1, 0},
    {"script_cache", &option_script_cache, 1, 0},
    {"semicolon", &option_semicolon, 1, 0},
    {"single_quote", &option_single_quote, 1, 0},
    {"slash_to_backslash_after_tilda", &option_slash_to_backslash_after_tilda, 1, 0},
    {"sos", &option_sos, 1, 0},
    {"tilda_home", &option_tilda_home, 1, 0},
    {"tilda_without_root", &option_tilda_without_root, 1, 0},
    {"vio", &option_vio, 1, 0},
    {nullptr, nullptr, 0, 0},
};

namespace {

constexpr bool before(const char* a, const char* b) {
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// 35 named rows, strictly alphabetical, then the ending row.
constexpr bool table_is_well_formed() {
    for (int i = 0; i < option_count; ++i)
        if (option_table[i].name == nullptr || option_table[i].variable == nullptr) return false;
    for (int i = 1; i < option_count; ++i)
        if (!before(option_table[i - 1].name, option_table[i].name)) return false;
    return option_table[option_count].name == nullptr;
}
static_assert(table_is_well_formed());

// The values the options have when the program is loaded: their initialisers are constants, so
// they hold them before any dynamic initialisation, this one included.
struct LoadValues {
    int values[option_count];
};

LoadValues read_load_values() {
    LoadValues load{};
    for (int i = 0; i < option_count; ++i)
        load.values[i] = *option_table[i].variable;
    return load;
}

const LoadValues load_values = read_load_values();

// The options are process-wide, as the design keeps them: each of the variables above is read
// by name wherever it counts; this record puts them back and lists them.
void reset_options() {
    for (int i = 0; i < option_count; ++i)
        *option_table[i].variable = load_values.values[i];
}

std::string describe_options() {
    std::string out;
    for (const OptionEntry* row = option_table; row->name != nullptr; ++row)
        out += std::string(row->name) + "=" + std::to_string(*row->variable) + " ";
    return out;
}

const StateRecord options_record("base/options", StateScope::program, reset_options,
                                 describe_options);

} // namespace

const OptionEntry* find_option(const char* name) {
    if (name == nullptr) return nullptr;
    for (const OptionEntry* row = option_table; row->name != nullptr; ++row)
        if (equal_ascii_nocase(row->name, name)) return row;
    return nullptr;
}

int set_option(const char* name, int on) {
    const OptionEntry* row = find_option(name);
    if (row == nullptr) return -1;
    *row->variable = on != 0 ? row->on_value : row->off_value;
    return 0;
}

} // namespace vosku
