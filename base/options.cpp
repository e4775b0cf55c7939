// The options table: 36 rows in alphabetical order, their variables and set_option.
#include "base/options.h"

#include <string>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/state_registry.h"

namespace vosku {

Options shell_options;

constexpr OptionEntry option_table[option_count + 1] = {
    {"amp_detach", &shell_options.amp_detach, 1, 0},
    {"amp_start", &shell_options.amp_start, 1, 0},
    {"anywhere_history", &shell_options.anywhere_history, 1, 0},
    {"auto_close", &shell_options.auto_close, 1, 0},
    {"backquote", &shell_options.backquote, 1, 0},
    {"backquote_in_quote", &shell_options.backquote_in_quote, 1, 0},
    {"beep", &shell_options.beep, 1, 0},
    {"cd_goto_home", &shell_options.cd_goto_home, 1, 0},
    {"cmdlike_crlf", &shell_options.cmdlike_crlf, 1, 0},
    {"complete_etc", &shell_options.complete_etc, 1, 0},
    {"complete_hidden", &shell_options.complete_hidden, 1, 0},
    {"complete_tail_slash", &shell_options.complete_tail_slash, '/', '\\'},
    {"complete_tilda", &shell_options.complete_tilda, 1, 0},
    {"ctrl_d_eof", &shell_options.ctrl_d_eof, 1, 0},
    {"debug", &shell_options.debug, 1, 0},
    {"direct_key", &shell_options.direct_key, 1, 0},
    {"dots", &shell_options.dots, 1, 0},
    {"echo", &shell_options.echo, 1, 0},
    {"esc_key_sequences", &shell_options.esc_key_sequences, 1, 0},
    {"history_in_doublequote", &shell_options.history_in_doublequote, 1, 0},
    {"honest", &shell_options.honest, 1, 0},
    {"icanna", &shell_options.icanna, 1, 0},
    {"ignore_cases", &shell_options.ignore_cases, 1, 0},
    {"noclobber", &shell_options.noclobber, 1, 0},
    {"path_only", &shell_options.path_only, 1, 0, "CMD_PATHONLY"},
    {"printexitvalue", &shell_options.printexitvalue, 1, 0},
    {"prompt_even_piped", &shell_options.prompt_even_piped, 1, 0},
    {"script", &shell_options.script, 1, 0},
    {"script_cache", &shell_options.script_cache, 1, 0},
    {"semicolon", &shell_options.semicolon, 1, 0},
    {"single_quote", &shell_options.single_quote, 1, 0},
    {"slash_to_backslash_after_tilda", &shell_options.slash_to_backslash_after_tilda, 1, 0},
    {"sos", &shell_options.sos, 1, 0},
    {"tilda_home", &shell_options.tilda_home, 1, 0},
    {"tilda_without_root", &shell_options.tilda_without_root, 1, 0},
    {"vio", &shell_options.vio, 1, 0},
    {nullptr, nullptr, 0, 0},
};

namespace {

constexpr bool before(const char* a, const char* b) {
    while (*a != '\0' && *a == *b)
        ++a, ++b;
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// 36 named rows, strictly alphabetical, then the ending row.
constexpr bool table_is_well_formed() {
    for (int i = 0; i < option_count; ++i)
        if (option_table[i].name == nullptr || option_table[i].variable == nullptr) return false;
    for (int i = 1; i < option_count; ++i)
        if (!before(option_table[i - 1].name, option_table[i].name)) return false;
    return option_table[option_count].name == nullptr;
}
static_assert(table_is_well_formed());

void reset_options() {
    shell_options = Options();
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
    if (row->environment != nullptr) {
        if (on != 0)
            (void)sys_setenv(row->environment, "1");
        else
            (void)sys_unsetenv(row->environment);
    }
    return 0;
}

} // namespace vosku
