// The shell's own arguments, read in order: options, -c/-k lines, a script or a start-up
// directory, and the conventions of the programs that start shells (--help, --version, -l, -i).
#include "core/arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/messages.h"
#include "base/options.h"
#include "base/str_buffer.h"
#include "builtins/dir_commands.h"
#include "editor/keysets.h"
#include "editor/source.h"
#include "exec/executor.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/jobs.h"
#include "platform/process.h"
#include "session/screen_size.h"
#include "session/session_state.h"
#include "statement/session.h"

namespace vosku {

namespace {

// The letters that make an argument beginning with "/" an option: "/c", "/k" and the rest, alone.
// Any other argument beginning with "/" is a path (every absolute Linux path begins so).
constexpr const char option_letters[] = "cCekKgGhHzZfqvli";

const char usage_text[] =
    "Usage: vosku [option...] [directory | script [argument...]]\n"
    "       vosku [option...] -c command-line\n"
    "  -c LINE, -C, -e   run the command line and end with its status (several words are\n"
    "                    joined, each quoted when it holds blanks or special characters)\n"
    "  -k LINE, -K       run the command line, then go on as a session\n"
    "  -f                run no start-up script\n"
    "  -q                show no banner\n"
    "  -g CxR            screen geometry (80-200 columns, 20-100 lines)\n"
    "  -h DIR            use DIR as the home directory\n"
    "  -z                start with the key set ws\n"
    "  -l                a login shell: also run $XDG_CONFIG_HOME/vosku/vosku.rc\n"
    "  -i, -v            accepted\n"
    "  --NAME, --NAME+, --NAME-   switch an option on or off (\"option\" lists them)\n"
    "  --help, --version this text, the version\n"
    "A directory is where the session starts; a file is run as a script, its status the\n"
    "shell's. Every command line goes to cmd.exe after the shell's passes: see vosku(1).\n";

const char version_text[] = "vosku 1.62\n";

// True when `arg`, beginning with "/", is one of the option letters alone, or "/g" with the
// geometry glued to it.
bool slash_option(const char* arg) {
    if (arg[1] == '\0' || std::strchr(option_letters, arg[1]) == nullptr) return false;
    if (arg[2] == '\0') return true;
    return (arg[1] == 'g' || arg[1] == 'G') && arg[2] >= '0' && arg[2] <= '9';
}

// Whether a word of a joined -c line must be quoted so that it stays one word as given: white
// space, "^" and "!" (which the passes read), the bytes cmd.exe reads as syntax and "%", "'"
// while single quotes quote, and the empty word, which would vanish.
bool needs_quotes(const char* arg, bool single_quotes) {
    if (*arg == '\0') return true;
    if (std::strpbrk(arg, " \t\n\r^!|&<>()%") != nullptr) return true;
    return single_quotes && std::strchr(arg, '\'') != nullptr;
}

// The -c/-k line from the arguments from `first` on: a single argument is the line itself, as
// callers of "SHELL -c LINE" pass it; several are joined with single blanks, each quoted where
// needs_quotes says. Built on the heap, so a line of any length runs whole.
void build_command_line(StrBuffer& line, int argc, char** argv, int first, bool single_quotes) {
    if (argc - first == 1) {
        line.append(argv[first]);
        return;
    }
    for (int i = first; i < argc; ++i) {
        if (i > first) line.append(' ');
        const bool quote = needs_quotes(argv[i], single_quotes);
        if (quote) line.append('"');
        line.append(argv[i]);
        if (quote) line.append('"');
    }
}

// Parses a run of decimal digits; false when there is none.
bool parse_number(const char*& p, long& value) {
    if (*p < '0' || *p > '9') return false;
    value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value < 100000) value = value * 10 + (*p - '0');
        ++p;
    }
    return true;
}

// -g CxR: 0 when done, else the exit status (1 bad columns, 2 bad lines).
int set_geometry(Session& session, const char* value, const char* holder) {
    const char* p = value;
    long columns = 0;
    long lines = 0;
    if (!parse_number(p, columns) || (*p != 'x' && *p != 'X') || columns < 80 || columns > 200) {
        report(msg_bad_parameter, "vosku -g", holder);
        return 1;
    }
    ++p;
    if (!parse_number(p, lines) || lines < 20 || lines > 100) {
        report(msg_bad_parameter, "vosku -g", holder);
        return 2;
    }
    ScreenState& screen = session.screen;
    screen.set(static_cast<int>(columns), static_cast<int>(lines));
    char mode[32];
    std::snprintf(mode, sizeof mode, "co%d,%d", screen.columns(), screen.lines());
    const char* argv[] = {command_processor_path(), "/C", "MODE", mode, nullptr};
    std::fflush(stdout);
    sys_spawn(command_processor_path(), argv);
    char number[16];
    std::snprintf(number, sizeof number, "%d", screen.columns());
    sys_setenv("COLUMNS", number);
    std::snprintf(number, sizeof number, "%d", screen.lines());
    sys_setenv("LINES", number);
    return 0;
}

// The option name of --name, --name+ and --name-: it ends at "-" or "+" and is cut to 39 bytes.
// Returns the byte after it.
const char* option_name(const char* arg, char (&name)[40]) {
    std::size_t n = 0;
    const char* p = arg + 2;
    while (*p != '\0' && *p != '-' && *p != '+') {
        if (n < sizeof name - 1) name[n++] = *p;
        ++p;
    }
    name[n] = '\0';
    return p;
}

// The reader's state between arguments.
struct Reader {
    Session& session;
    int argc;
    char** argv;
    StartupArguments& result;
    bool single_quote_given = false; // --single_quote... came before: -c lines keep it as given
};

void switch_option(const char* arg, Reader& reader) {
    char name[40];
    const char* end = option_name(arg, name);
    if (set_option(name, *end != '-') != 0) {
        report(msg_unknown_option, "vosku", name);
        reader.result.argument_error = true;
        return;
    }
    if (std::strcmp(name, "single_quote") == 0) reader.single_quote_given = true;
}

// -c, -C, -e, -k, -K at argv[i]: runs the line of the arguments after it. Programs that run
// "SHELL -c LINE" (editors, make, ssh, git) write single quotes as quotes, so they quote in the
// line unless --single_quote- came first.
void run_command_argument(int i, Reader& reader) {
    StartupArguments& result = reader.result;
    const char letter = reader.argv[i][1];
    const bool keep_going = letter == 'k' || letter == 'K';
    result.skip_to_script = true;
    // Nothing to run: carry on as -k does.
    if (i + 1 >= reader.argc) return;
    const int saved_single_quote = shell_options.single_quote;
    if (!reader.single_quote_given) shell_options.single_quote = 1;
    StrBuffer line;
    build_command_line(line, reader.argc, reader.argv, i + 1, shell_options.single_quote != 0);
    // The shell stays interactive after a -k line, so the line runs in its own group.
    if (keep_going && sys_isatty(stdin) && take_terminal()) start_job_control();
    const int status = run_line(reader.session, stdin, line.text);
    if (!keep_going || status == status_exit) {
        result.finished = true;
        result.status = session_end_status(reader.session, status);
        return;
    }
    shell_options.single_quote = saved_single_quote;
}

// A script named as an argument: run with the arguments after it, the program's status its own.
void run_script_argument(int i, Reader& reader) {
    const int count = reader.argc - i - 1;
    const int status =
        run_script_program(reader.session, reader.argv[i], count, reader.argv + i + 1);
    reader.result.finished = true;
    reader.result.status = session_end_status(reader.session, status);
}

// A word that is no option: a directory to start in, or a script to run.
void name_argument(int i, Reader& reader) {
    const char* arg = reader.argv[i];
    FileStatus status;
    if (sys_stat(arg, status) == NO_ERROR && !status.is_directory) {
        run_script_argument(i, reader);
        return;
    }
    if (change_dir(reader.session, arg) != 0) {
        report(msg_bad_parameter, reader.argv[0], arg);
        reader.result.finished = true;
        reader.result.status = -1;
    }
}

// One argument beginning with "-", or one beginning with "/" that slash_option accepts. Returns
// the index of the last argument it took.
int option_argument(int i, Reader& reader) {
    StartupArguments& result = reader.result;
    const char* arg = reader.argv[i];
    switch (arg[1]) {
    case '-':
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "--version") == 0) {
            std::fputs(arg[2] == 'h' ? usage_text : version_text, stdout);
            result.finished = true;
            result.status = 0;
            return i;
        }
        switch_option(arg, reader);
        return i;
    case 'c':
    case 'C':
    case 'e':
    case 'k':
    case 'K':
        run_command_argument(i, reader);
        return reader.argc - 1;
    case 'g':
    case 'G': {
        const char* value = arg + 2;
        const char* holder = arg;
        if (*value == '\0') {
            if (i + 1 >= reader.argc) {
                report(msg_too_few_arguments, "vosku -g");
                result.argument_error = true;
                return i;
            }
            holder = value = reader.argv[++i];
        }
        if (int status = set_geometry(reader.session, value, holder)) {
            result.finished = true;
            result.status = status;
        }
        return i;
    }
    case 'h':
    case 'H':
        if (i + 1 < reader.argc) {
            ++i;
            // The environment keeps its own copy of the text.
            sys_setenv("HOME", reader.argv[i]);
        }
        return i;
    case 'z':
    case 'Z':
        (void)install_keyset("ws"); // a keyset of the table: installing it cannot fail
        return i;
    case 'f':
        result.run_script = false;
        return i;
    case 'q':
        result.quiet = true;
        return i;
    case 'l':
        result.login = true;
        return i;
    case 'i': // the session is interactive when standard input is a terminal, as without it
    case 'v':
        return i;
    default:
        report(msg_unknown_option, arg);
        result.argument_error = true;
        return i;
    }
}

} // namespace

void read_arguments(Session& session, int argc, char** argv, StartupArguments& result) {
    Reader reader{session, argc, argv, result};
    // login and su -l start a login shell as "-vosku".
    if (argc > 0 && argv[0][0] == '-') result.login = true;
    for (int i = 1; i < argc && !result.finished; ++i) {
        const char* arg = argv[i];
        if (arg[0] == '-' || (arg[0] == '/' && slash_option(arg))) {
            i = option_argument(i, reader);
        } else {
            name_argument(i, reader);
            if (result.finished) return;
            // A script took the arguments after it.
        }
    }
}

int session_end_status(const Session& session, int status) {
    return status == status_exit ? session.exit_status : status;
}

void raise_shell_level() {
    long level = 0;
    if (const char* value = sys_getenv("SHLVL")) {
        char* end = nullptr;
        level = std::strtol(value, &end, 10);
        if (end == value || *end != '\0' || level < 0 || level >= 999) level = 0;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%ld", level + 1);
    sys_setenv("SHLVL", number);
}

} // namespace vosku
