// Start-up: the steps from the system check to the loops, and the shell's own arguments.
#include "core/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/char_tables.h"
#include "base/fetch_line.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/script_lines.h"
#include "base/str_buffer.h"
#include "builtins/builtin_table.h"
#include "builtins/dir_commands.h"
#include "cmdproc/entry.h"
#include "core/arguments.h"
#include "core/banner.h"
#include "core/command_processor.h"
#include "core/interactive_loop.h"
#include "core/piped_loop.h"
#include "editor/keysets.h"
#include "editor/source.h"
#include "exec/executor.h"
#include "platform/clipboard.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/init.h"
#include "platform/interrupt.h"
#include "platform/jobs.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/text_streams.h"
#include "platform/transcode.h"
#include "platform/video.h"
#include "session/current_directory.h"
#include "session/local_variables.h"
#include "session/screen_size.h"
#include "session/session_state.h"
#include "session/terminal_kind.h"
#include "shellstate/command_search.h"
#include "statement/session.h"

namespace vosku {

namespace {

char stdout_buffer[5120];

// A start-up script runs commands as the user on its own: it is taken only when the user (or
// root) owns it and nobody else may change it, so that a directory someone else made cannot run
// commands in the shell of whoever starts it there. The file open is asked, so the answer is the
// one about the file that is read. Otherwise one line says why it was skipped.
bool trusted_script(std::FILE* script, const char* path) {
    FileOwnership ownership;
    if (sys_fownership(script, ownership) != NO_ERROR) {
        report(msg_script_unchecked, "vosku", path);
        return false;
    }
    if (ownership.owned_by_user && !ownership.writable_by_others) return true;
    report(ownership.owned_by_user ? msg_script_writable : msg_script_not_owned, "vosku", path);
    return false;
}

// A script in the current directory (not HOME) runs only where the user or root made it: not
// through a symbolic link, which anyone may point at a file of the user's that was never meant
// to run (a history file), and not in a directory of another user or one everyone may write.
// False, after the line that says why, when a script of that name is there but is not taken;
// true when it may be opened (or is not there at all).
bool trusted_place(const char* name) {
    FileOwnership entry;
    if (sys_ownership(name, false, entry) != NO_ERROR) return true; // not there: open says so
    if (entry.symbolic_link) {
        report(msg_script_link, "vosku", name);
        return false;
    }
    FileOwnership directory;
    if (sys_ownership(".", true, directory) != NO_ERROR) {
        report(msg_script_unchecked, "vosku", name);
        return false;
    }
    if (!directory.owned_by_user) {
        report(msg_script_directory_not_owned, "vosku", name);
        return false;
    }
    if (directory.writable_by_anyone) {
        report(msg_script_directory_writable, "vosku", name);
        return false;
    }
    return true;
}

// Opens the start-up script: ".vosku", "_vosku" or "vosku.rc" in the current directory, then in
// HOME; the first that exists and is trusted. Leaves its path in `path`. One that exists but
// cannot be opened (no right to read it, a directory) is named with the reason it was skipped.
std::FILE* open_startup_script(const Session& session, StrBuffer& path) {
    static const char* const names[] = {".vosku", "_vosku", "vosku.rc"};
    auto try_open = [&path](const char* candidate) -> std::FILE* {
        std::FILE* f = sys_fopen(candidate, "r");
        if (f == nullptr) {
            const APIRET error = sys_last_error();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                report(msg_script_unreadable, "vosku", candidate);
            return nullptr;
        }
        if (!trusted_script(f, candidate)) {
            sys_fclose(f);
            return nullptr;
        }
        path.append(candidate);
        return f;
    };
    const char* home = session.variables.get("HOME");
    // Started in HOME: its scripts are HOME's, tried once.
    FileStatus here;
    FileStatus home_status;
    const bool in_home = home != nullptr && sys_stat(".", here) == NO_ERROR &&
                         sys_stat(home, home_status) == NO_ERROR &&
                         here.device == home_status.device && here.inode == home_status.inode;
    for (const char* name : names) {
        if (!in_home && !trusted_place(name)) continue;
        if (std::FILE* f = try_open(name)) return f;
    }
    if (home == nullptr || in_home) return nullptr;
    for (const char* name : names) {
        StrBuffer candidate;
        char last = 0;
        for (const char* p = home; *p != '\0';) {
            if (is_lead_byte(*p) && p[1] != '\0') {
                candidate.append(p, 2);
                last = 0;
                p += 2;
            } else {
                last = *p;
                candidate.append(*p++);
            }
        }
        if (last != '\\' && last != '/' && last != ':') candidate.append('\\');
        candidate.append(name);
        if (std::FILE* f = try_open(candidate.text)) return f;
    }
    return nullptr;
}

// Runs the start-up script `script` (opened from `path`) line by line, or as REXX when its first
// line begins with "/*"; closes it.
void run_opened_script(Session& session, std::FILE* script, const char* path) {
    char line[256] = {};
    ScriptLines lines(session.scripts, script, path);
    const LineRead first = lines.read(line, sizeof line);
    if (first != LineRead::end) {
        // Only the first two bytes tell REXX, so a long first line tells it too.
        if (line[0] == '/' && line[1] == '*') {
            sys_fclose(script);
            const char* const arguments[] = {"-"};
            run_rexx(session, path, 1, arguments);
            return;
        }
        bool more = first == LineRead::line;
        if (!more) {
            lines.report_too_long();
            more = read_script_line(session.scripts, line, sizeof line, script);
        }
        while (more) {
            if (run_line(session, script, line) == status_exit) break;
            std::memset(line, 0, sizeof line);
            more = read_script_line(session.scripts, line, sizeof line, script);
        }
    }
    // A read that failed ends the script as its end would: the rest was not run.
    if (std::ferror(script)) report(msg_script_unreadable, "vosku", path);
    sys_fclose(script);
}

void run_startup_script(Session& session) {
    StrBuffer path;
    std::FILE* script = open_startup_script(session, path);
    if (script == nullptr) return;
    run_opened_script(session, script, path.text);
}

// A login shell's own script: vosku.rc in $XDG_CONFIG_HOME/vosku (~/.config/vosku without it),
// when it exists and is trusted as the start-up script is; it runs before that one.
void run_login_script(Session& session) {
    StrBuffer path;
    const char* config = sys_getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] != '\0') {
        path.append(config);
    } else if (const char* home = session.variables.get("HOME")) {
        path.append(home).append("/.config");
    } else {
        return;
    }
    path.append("/vosku/vosku.rc");
    std::FILE* script = sys_fopen(path.text, "r");
    if (script == nullptr) return;
    if (!trusted_script(script, path.text)) {
        sys_fclose(script);
        return;
    }
    run_opened_script(session, script, path.text);
}


// Step 11: the console video services learn the screen size and the cursor position.
void vio_init(Session& session) {
    int columns = 0;
    int rows = 0;
    if (vio_get_mode(&columns, &rows) == 0 && columns > 1 && rows > 1)
        session.screen.set(columns, rows);
    // The answer to the position query arrives on the terminal's input: only ask when that is
    // standard input.
    int row = 0;
    int column = 0;
    if (sys_isatty(stdin) && !plain_terminal(session.variables)) vio_get_cur_pos(&row, &column);
}

// Step 8: the Presentation Manager connection for the clipboard; failures are ignored.
void connect_presentation_manager() {
    PIB* process = nullptr;
    if (DosGetInfoBlocks(nullptr, &process) == 0 && process != nullptr) process->pib_ultype = 3;
    WinCreateMsgQueue(WinInitialize(0), 0);
}

} // namespace

int vosku_main(int argc, char** argv) {
    // The session of this shell, its one instance: the executor and the passes below the
    // built-ins find the commands through the table it is given.
    Session session(builtin_commands());
    // The cmd.exe installed beside the shell is this code: its step of a line runs in the child
    // the shell starts, one program start less for every line handed over.
    set_own_command_processor(cmdproc::command_processor_main);
    install_new_handler();
    platform_init();
    // A line that is one program needs no child of cmd.exe at all: the shell does cmd.exe's work
    // for it with the same code and starts the program itself. VOSKU_DIRECT_START=0 hands every
    // line to cmd.exe's child (the tests run both ways).
    const char* direct = sys_getenv("VOSKU_DIRECT_START");
    if (direct == nullptr || std::strcmp(direct, "0") != 0)
        set_own_line_starter(cmdproc::prepare_program_start);
    transcode_standard_streams();
    arguments_from_host(argc, argv);
    ignore_job_control_signals();
    // Ctrl-C (or a SIGINT from elsewhere) only sets the flag from the start on: an interrupt
    // before the first line must not end the shell.
    install_interrupt_handler();

    if (!running_under_os2()) {
        report(msg_dos_vdm, "vosku");
        return -1;
    }
    if (build_char_tables() != 0) {
        report(msg_dbcs_table, "vosku");
        return -1;
    }
    update_cwd_variable(session.variables);
    // Line by line on a terminal; into a file or a pipe in whole buffers. The buffer is written
    // out before any program starts, before a key is read, before the shell writes to its error
    // stream, and at exit, so what a reader of both sees comes in the order it was written.
    std::setvbuf(stdout, stdout_buffer, sys_isatty(stdout) ? _IOLBF : _IOFBF, sizeof stdout_buffer);
    (void)install_keyset("vosku"); // a keyset of the table: installing it cannot fail

    char found[comspec_path_size];
    if (!find_command_processor(session, found, sizeof found)) {
        report(msg_no_cmd_exe, "vosku");
        return -1;
    }
    set_command_processor_path(found);

    raise_shell_level();
    StartupArguments arguments;
    read_arguments(session, argc, argv, arguments);
    if (arguments.finished) return arguments.status;

    bool terminal = sys_isatty(stdin);
    // An interactive shell owns its terminal: Ctrl-C and Ctrl-Z reach it and its programs only.
    // Job control from then on: each line in a process group of its own (platform/jobs.h).
    if (terminal && take_terminal()) start_job_control();
    if (!arguments.skip_to_script) {
        connect_presentation_manager();
        if (terminal && !arguments.quiet) show_banner(session.variables, arguments.argument_error);
    }
    if (arguments.run_script) {
        if (arguments.login) run_login_script(session);
        run_startup_script(session);
    }
    if (shell_options.vio) vio_init(session);
    std::fflush(stdout);
    return terminal ? interactive_loop(session) : piped_loop(session);
}

} // namespace vosku
