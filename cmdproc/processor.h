// The command processor: runs a line statement by statement, pipelines and redirections.
#pragma once

#include "cmdproc/line_parser.h"
#include "platform/process.h"
#include "platform/program_search.h"

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

namespace vosku::cmdproc {

struct BatchFrame;

// The status of a command ended by Ctrl-C; the rest of the line is not run after it.
inline constexpr int interrupted_status = 128 + SIGINT;

// A resolved program: what runs for a command word.
struct Program {
    enum Kind {
        not_found,
        binary, // a host program (ELF or "#!" script), started with execv
        batch,  // a .cmd file whose lines this processor runs
        rexx,   // a .cmd file starting with "/*", a REXX program run in this process
        not_runnable, // a name with a directory part that names a directory
    };
    Kind kind = not_found;
    std::string host_path;
};

class Processor {
public:
    Processor();

    // Runs a line. With `may_replace`, the last statement, when it is one program with
    // nothing left to do after it, replaces this process (execv) instead of being waited
    // for. Returns the status of the last statement run.
    int run_line(std::string_view line, bool may_replace);
    // Runs parsed statements as run_line does (a group's, an IF's).
    int run_statements(const std::vector<Statement>& statements, bool may_replace);

    // Set by EXIT: the processor is to end with exit_status().
    bool exit_requested() const { return exit_requested_; }
    int exit_status() const { return exit_status_; }
    // EXIT /B (`frame_only`) ends only the running batch file or subroutine.
    void request_exit(int status, bool frame_only = false) {
        exit_requested_ = true;
        exit_status_ = status;
        exit_frame_only_ = frame_only;
    }
    void clear_exit() { exit_requested_ = exit_frame_only_ = false; }

    // Finds the program a command word names: the current directory then PATH, with the
    // extensions .exe, .cmd and .com tried before the bare name. A program of the current
    // directory passed over is named on the error stream, or with `refusal` given only told
    // there.
    Program resolve(const std::string& name, ProgramDistrust* refusal = nullptr) const;

    // A line handed over with /C whose one statement is one program (no internal command,
    // batch file, REXX program, group or pipe) is made ready for a start by the caller in
    // place of this process: everything run_line does before it would replace this process is
    // done, the same code in the same order, and `start` says what to start. Any other line is
    // declined with nothing done.
    void hand_over_line(std::string_view line, ProgramStart& start);

    // How the words after a program's name reach it: converted from OS/2 form (unless the user
    // set CMD_NOARGCONV=1), or as given, only put into the host encoding.
    enum class ArgumentForm { converted, as_given };

    // The argument vector for a host program: argv[0] from the program, the rest in `form`.
    std::vector<std::string> host_arguments(const Program& program, const std::vector<Word>& words,
                                            ArgumentForm form = ArgumentForm::converted) const;

    // The argument vector for a program command (host_arguments).
    bool program_arguments(Program& program, const std::vector<Word>& words,
                           std::vector<std::string>& args) const;

    // Runs a batch file in this process with its arguments (args[0] is the file as named) and
    // returns its status: that of EXIT, or the error level when its last line has run.
    int run_batch(const Program& program, const std::vector<std::string>& args);

    // Runs a REXX program in this process with its argument string as given, "CMD" as its
    // environment (each command a line of this processor), and returns its return code (or the
    // interpreter's, cut to 8 bits, when it could not run the program).
    int run_rexx(const Program& program, const std::string& arguments);

    // The batch file running now; null for a line handed over with /C.
    BatchFrame* batch() const { return batch_; }

    // The error level that IF ERRORLEVEL tests: the status of the last statement, except that
    // the commands which only steer a batch file or show text leave it when they succeed.
    int errorlevel() const { return errorlevel_; }

    // ECHO ON / ECHO OFF: whether a batch file shows each line before it runs.
    bool echo_on() const { return echo_on_; }
    void set_echo(bool on) { echo_on_ = on; }

    // Runs a command as CALL does: a batch file it names runs and returns to the caller
    // instead of taking its place.
    int run_called(const Command& command);

    // CALL :label args: runs the running batch file from after the line ":label" with the
    // arguments (args[0] is ":label") until its end, GOTO :EOF or EXIT /B, and returns its
    // status.
    int run_subroutine(std::string_view label, const std::vector<std::string>& args);

    // The directories PUSHD saved, the last one last.
    std::vector<std::string>& directory_stack() { return directory_stack_; }

    // Starts a command (program and arguments) in the background without waiting; with
    // `detached` in a new session with the standard streams on /dev/null unless redirected.
    // A host program gets its arguments in `form`. Prints nothing; returns the process id or -1
    // (after a message).
    long start_command(const Command& command, std::size_t first_word, bool detached,
                       ArgumentForm form = ArgumentForm::converted);

    const LeadBytes& lead_bytes() const { return lead_; }
    // Reads the lead bytes of the process code page again (after CHCP).
    void load_lead_bytes();

private:
    int run_statement(const Statement& statement, bool may_replace);
    int run_single(const Command& command, bool may_replace);
    int run_pipeline(const Statement& statement);
    // A batch file named by a command of a batch file: run and returned from after CALL,
    // otherwise in place of the running one.
    int run_batch_command(const Program& program, const Command& command, bool redirected);
    // The lines of one batch file in `frame`, until it ends, exits or is replaced.
    int run_batch_lines(BatchFrame& frame);
    // A batch file whose first line is "EXTPROC program words": runs the program with the
    // words, the file and its arguments.
    int run_extproc(const BatchFrame& frame, std::string_view rest,
                    const std::vector<std::string>& args);
    bool block_goes_on(std::string_view text) const;
    // Shows a line of a batch file before it runs, as ECHO ON asks.
    void echo_line(std::string_view text) const;
    bool line_stopped() const;

    LeadBytes lead_;
    // While hand_over_line runs: where the program goes instead of replacing this process, and
    // the program its check resolved.
    ProgramStart* handover_ = nullptr;
    const Program* resolved_ = nullptr;
    bool exit_requested_ = false;
    int exit_status_ = 0;
    int batch_depth_ = 0;
    BatchFrame* batch_ = nullptr;
    int errorlevel_ = 0;
    bool echo_on_ = true;
    bool calling_ = false; // the command being run was named by CALL
    int line_depth_ = 0;   // lines run inside lines (IF, FOR, CALL, batch files)
    bool exit_frame_only_ = false;
    std::vector<std::string> directory_stack_;
    std::string dynamic_value_; // %ERRORLEVEL% or %CD% while a line is substituted
};

// The message for a command word that names nothing (status 127) or nothing that can run
// (status 126).
int report_not_found(const std::string& name, Program::Kind kind = Program::not_found);

// Prints the message for a syntax error, with a detail naming what was wrong when given.
void report_syntax_error(std::string_view detail = {});

} // namespace vosku::cmdproc
