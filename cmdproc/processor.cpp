// The command processor: runs a line statement by statement, pipelines and redirections.
#include "cmdproc/processor.h"

#include "base/scope_guard.h"
#include "base/statement_chain.h"
#include "base/text.h"
#include "base/visible_text.h"
#include "cmdproc/batch.h"
#include "cmdproc/file_patterns.h"
#include "cmdproc/internal_commands.h"
#include "cmdproc/output.h"
#include "cmdproc/rexx_program.h"
#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/pipeline.h"

#include <cstdio>

namespace vosku::cmdproc {

namespace {

// The descriptors a command's redirections open, and the moves that put them in place.
struct OpenedRedirections {
    std::vector<int> fds;
    std::vector<FdMove> moves;
    ~OpenedRedirections() {
        for (int fd : fds)
            close_descriptor(fd);
    }
};

// Opens every redirection target of the command; false (after the message) when one cannot
// be opened.
bool open_redirections(const Command& command, OpenedRedirections& out) {
    for (const Redirection& r : command.redirections) {
        if (r.kind == RedirectKind::duplicate) {
            out.moves.push_back({r.source, r.fd});
            continue;
        }
        std::string host;
        if (is_null_device(r.target.c_str())) {
            host = "/dev/null";
        } else if (to_host(r.target.c_str(), host) != 0) {
            host.clear();
        }
        RedirectOpen mode = r.kind == RedirectKind::input    ? RedirectOpen::read
                            : r.kind == RedirectKind::append ? RedirectOpen::append
                                                             : RedirectOpen::write;
        int fd = host.empty() ? -1 : open_redirect(host.c_str(), mode);
        if (fd < 0) {
            std::fflush(stdout);
            std::fputs("The system cannot find the path specified.\n", stderr);
            return false;
        }
        out.fds.push_back(fd);
        out.moves.push_back({fd, r.fd});
        if (r.both) out.moves.push_back({fd, r.fd == 2 ? 1 : 2});
    }
    return true;
}

// Applies moves to this process's descriptors for an internal command, and undoes them.
class LocalRedirections {
public:
    explicit LocalRedirections(const std::vector<FdMove>& moves) {
        if (moves.empty()) return;
        std::fflush(stdout);
        std::fflush(stderr);
        for (const FdMove& m : moves) {
            bool saved = false;
            for (const auto& s : saved_)
                if (s.second == m.target) saved = true;
            if (!saved) saved_.push_back({save_descriptor(m.target), m.target});
            // The source was opened for this move: dup2 onto the target does not fail.
            (void)move_descriptor(m.source, m.target);
        }
    }
    ~LocalRedirections() {
        if (saved_.empty()) return;
        std::fflush(stdout);
        std::fflush(stderr);
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            restore_descriptor(it->first, it->second);
    }

private:
    std::vector<std::pair<int, int>> saved_; // (saved copy, descriptor)
};

// The file an internal command's standard output goes to: the target of its last output
// redirection, or "" when it writes to this processor's own standard output.
std::string output_target(const Command& command) {
    std::string name;
    for (const Redirection& r : command.redirections) {
        if (r.kind == RedirectKind::input) continue;
        if (r.kind == RedirectKind::duplicate) {
            if (r.fd == 1) name.clear(); // "1>&2": where the errors go
            continue;
        }
        if (r.fd == 1 || r.both) name = r.target;
    }
    return name;
}

// Everything an internal command wrote to standard output is flushed and checked: a write that
// failed is reported with the file it went to (`target`, "" for none), and the status is 1. A
// pipe whose reader stopped reading is no failure.
int check_output(int status, const std::string& target) {
    APIRET reason = sys_write_status(stdout);
    if (reason == NO_ERROR || reason == ERROR_BROKEN_PIPE) return status;
    report_file_error(reason, target);
    return status == interrupted_status ? status : 1;
}

// An argument vector for execv, pointing into strings kept alive by the caller.
std::vector<char*> pointers_to(std::vector<std::string>& args) {
    std::vector<char*> out;
    out.reserve(args.size() + 1);
    for (std::string& a : args)
        out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

// True when a redirection of the command writes a file, which it may have made.
bool writes_a_file(const Command& command) {
    for (const Redirection& r : command.redirections)
        if (r.kind == RedirectKind::output || r.kind == RedirectKind::append) return true;
    return false;
}

std::vector<std::string> word_texts(const std::vector<Word>& words, std::size_t first = 0) {
    std::vector<std::string> out;
    for (std::size_t i = first; i < words.size(); ++i)
        out.push_back(words[i].text);
    return out;
}

} // namespace

int report_not_found(const std::string& name, Program::Kind kind) {
    std::fflush(stdout);
    put_text("SYS1041: The name " + shown_on(stderr, name) +
                 " is not recognized as an internal or external command, operable program or "
                 "batch file.\n",
             stderr);
    // The statuses every Linux shell gives: 127 for a name found nowhere, 126 for one that
    // names something that cannot run (a directory).
    return kind == Program::not_runnable ? 126 : 127;
}

void report_syntax_error(std::string_view detail) {
    std::fflush(stdout);
    std::string text = "SYS1003: The syntax of the command is incorrect.";
    if (!detail.empty()) text += " " + std::string(detail);
    put_text(text + "\n", stderr);
}

Processor::Processor() {
    load_lead_bytes();
}

void Processor::load_lead_bytes() {
    lead_ = LeadBytes{};
    char ranges[32] = {};
    if (DosQueryDBCSEnv(sizeof ranges, nullptr, ranges) != 0) return;
    for (std::size_t i = 0; i + 1 < sizeof ranges && (ranges[i] || ranges[i + 1]); i += 2) {
        auto first = static_cast<unsigned char>(ranges[i]);
        auto last = static_cast<unsigned char>(ranges[i + 1]);
        for (unsigned b = first; b <= last && b < 256; ++b)
            lead_.is_lead[b] = true;
    }
}

bool Processor::program_arguments(Program& program, const std::vector<Word>& words,
                                  std::vector<std::string>& args) const {
    args = host_arguments(program, words);
    return true;
}

namespace {

// IF, FOR and CALL run their command as a line of its own; a line that nests them deeper than
// this is refused before the nesting can exhaust the stack.
constexpr int max_line_depth = 200;

// Counts one level of nesting while it lives.
class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool too_deep() const { return depth_ > max_line_depth; }

private:
    int& depth_;
};

// The rule a separator gives the statement after it (the end of the line gives none).
Chain chain_after(Separator separator) {
    switch (separator) {
    case Separator::if_ok:
        return Chain::if_ok;
    case Separator::if_failed:
        return Chain::if_failed;
    case Separator::always:
    case Separator::end:
        break;
    }
    return Chain::always;
}

int report_too_deep() {
    std::fflush(stdout);
    std::fputs("The command is nested too deeply.\n", stderr);
    return 1;
}

} // namespace

int Processor::run_line(std::string_view line, bool may_replace) {
    DepthGuard depth(line_depth_);
    if (depth.too_deep()) return report_too_deep();
    ParsedLine parsed =
        parse_line(line, lead_, batch_ ? LineSource::batch_file : LineSource::command_line);
    if (parsed.error != ParseError::none) {
        std::fflush(stdout);
        put_text(syntax_error_text(parsed) + "\n", stderr);
        errorlevel_ = 1;
        return 1;
    }
    return run_statements(parsed.statements, may_replace);
}

int Processor::run_statements(const std::vector<Statement>& statements, bool may_replace) {
    int status = 0;
    Chain previous = Chain::always;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const Statement& s = statements[i];
        bool run = next_statement_runs(previous, status);
        previous = chain_after(s.next);
        if (!run) continue;
        status = run_statement(s, may_replace && i + 1 == statements.size());
        if (exit_requested_) return exit_status_;
        if (status == interrupted_status || line_stopped()) break;
    }
    return status;
}

bool Processor::line_stopped() const {
    return batch_ && batch_->stop_line;
}

int Processor::run_statement(const Statement& statement, bool may_replace) {
    int status = 0;
    bool keeps = false;
    if (statement.pipeline.size() == 1) {
        const Command& command = statement.pipeline[0];
        InternalHandler internal = find_internal(command, batch_ != nullptr);
        keeps = internal && keeps_errorlevel(internal);
        status = run_single(command, may_replace);
    } else {
        status = run_pipeline(statement);
    }
    if (status != 0 || !keeps) errorlevel_ = status;
    return status;
}

int Processor::run_called(const Command& command) {
    DepthGuard depth(line_depth_);
    if (depth.too_deep()) return report_too_deep();
    if (find_internal(command, batch_ != nullptr)) return run_single(command, false);
    calling_ = true;
    int status = run_single(command, false);
    calling_ = false;
    return status;
}

int Processor::run_batch_command(const Program& program, const Command& command, bool redirected) {
    std::vector<std::string> args = word_texts(command.words);
    bool called = calling_;
    calling_ = false;
    // A batch file that a REXX program's command names runs and comes back to the program.
    if (!batch_ || called || batch_->rexx) return run_batch(program, args);
    if (!redirected) {
        // Without CALL the new file takes this one's place once the line has unwound.
        batch_->replaced = true;
        batch_->replacement_path = program.host_path;
        batch_->replacement_args = std::move(args);
        batch_->stop_line = true;
        return errorlevel_;
    }
    // Its output is redirected for this line only: it runs now, and this file ends after it.
    BatchFrame* caller = batch_;
    int status = run_batch(program, args);
    caller->ended = caller->stop_line = true;
    return status;
}

int Processor::run_single(const Command& command, bool may_replace) {
    InternalHandler internal = find_internal(command, batch_ != nullptr);
    // The redirections of START and DETACH are the started program's: it opens them itself,
    // and the process number goes to this processor's own output.
    // A failure of standard output seen after an internal command is one of its own writes.
    // (A line handed over has none, and the output is the caller's.)
    if (handover_ == nullptr) (void)sys_write_status(stdout);
    if (internal == cmd_start || internal == cmd_detach)
        return check_output(internal(*this, command), std::string());

    OpenedRedirections opened;
    if (!open_redirections(command, opened)) return 1;
    if (command.kind == Command::Kind::group) {
        LocalRedirections local(opened.moves);
        return check_output(run_statements(command.body, false), output_target(command));
    }
    if (command.words.empty()) return 0; // ">x" alone only creates x

    if (is_rxqueue(command)) {
        LocalRedirections local(opened.moves);
        return run_rxqueue(command);
    }
    if (internal) {
        int status;
        {
            LocalRedirections local(opened.moves);
            status = internal(*this, command);
            // Checked while the output still goes to the command's target.
            status = check_output(status, output_target(command));
        }
        return status;
    }

    // A line handed over has its program resolved already; again after its redirections only
    // when one of them may have made a file that the search finds.
    Program program = resolved_ != nullptr && !writes_a_file(command)
                          ? *resolved_
                          : resolve(command.words[0].text);
    switch (program.kind) {
    case Program::not_found:
    case Program::not_runnable: {
        // The message goes where the statement sends its errors ("2>nul").
        LocalRedirections local(opened.moves);
        return report_not_found(command.words[0].text, program.kind);
    }
    case Program::batch:
    case Program::rexx:
        // Only this process can run it: the caller hands the line over after all. What the
        // redirections made stays as a second opening makes it.
        if (handover_ != nullptr) {
            handover_->outcome = ProgramStart::Outcome::declined;
            return 0;
        }
        break;
    default:
        break;
    }
    switch (program.kind) {
    case Program::batch: {
        LocalRedirections local(opened.moves);
        return run_batch_command(program, command, !opened.moves.empty());
    }
    case Program::rexx: {
        calling_ = false;
        LocalRedirections local(opened.moves);
        return run_rexx(program, rexx_argument_string(command));
    }
    default:
        break;
    }

    std::vector<std::string> args;
    if (!program_arguments(program, command.words, args)) return 1;
    if (may_replace && handover_ != nullptr) {
        // The caller starts it as this process would have become it.
        handover_->outcome = ProgramStart::Outcome::start;
        handover_->path = program.host_path;
        handover_->arguments = std::move(args);
        handover_->moves = opened.moves;
        handover_->opened.swap(opened.fds);
        // Said where the program's errors would have gone; the descriptors are still open.
        handover_->failed = [name = command.words[0].text, moves = opened.moves](int error) {
            LocalRedirections local(moves);
            put_text(name + ": " + error_text(error) + "\n", stderr);
            return 126;
        };
        return 0;
    }
    std::vector<char*> argv = pointers_to(args);
    HostEnvironment env;

    if (may_replace) {
        // Nothing follows: this process becomes the program.
        std::fflush(stdout);
        std::fflush(stderr);
        // Each source was opened for its move: dup2 onto the target does not fail.
        for (const FdMove& m : opened.moves)
            (void)move_descriptor(m.source, m.target);
        exec_program(program.host_path.c_str(), argv.data(), env.envp());
        int error = last_error();
        put_text(command.words[0].text + ": " + error_text(error) + "\n", stderr);
        return 126;
    }
    std::vector<ProgramStage> stages(1);
    stages[0].path = program.host_path.c_str();
    stages[0].argv = argv.data();
    stages[0].envp = env.envp();
    stages[0].moves = opened.moves;
    return vosku::run_pipeline(stages, opened.fds);
}

void Processor::hand_over_line(std::string_view line, ProgramStart& start) {
    start = ProgramStart();
    ParsedLine parsed = parse_line(line, lead_, LineSource::command_line);
    if (parsed.error != ParseError::none || parsed.statements.size() != 1 ||
        parsed.statements[0].pipeline.size() != 1)
        return;
    const Command& command = parsed.statements[0].pipeline[0];
    if (command.kind != Command::Kind::simple || command.words.empty() ||
        find_internal(command, false) != nullptr || is_rxqueue(command))
        return;
    // Resolved before anything is opened, without a word: a line whose search would name a
    // program passed over is run_line's, which names it after the redirections.
    ProgramDistrust refusal = ProgramDistrust::none;
    const Program program = resolve(command.words[0].text, &refusal);
    if (refusal != ProgramDistrust::none || program.kind != Program::binary) return;
    start.outcome = ProgramStart::Outcome::done;
    handover_ = &start;
    resolved_ = &program;
    ScopeGuard forget([this] {
        handover_ = nullptr;
        resolved_ = nullptr;
    });
    const int status = run_statements(parsed.statements, true);
    if (start.outcome == ProgramStart::Outcome::done) start.status = status;
}

int Processor::run_pipeline(const Statement& statement) {
    std::size_t n = statement.pipeline.size();
    std::vector<OpenedRedirections> opened(n);
    std::vector<int> all_fds;
    for (std::size_t i = 0; i < n; ++i) {
        if (!open_redirections(statement.pipeline[i], opened[i])) return 1;
        all_fds.insert(all_fds.end(), opened[i].fds.begin(), opened[i].fds.end());
    }
    // RXQUEUE at the end of the pipeline hands its input to this process, which puts it on the
    // running REXX program's queue once the pipeline is done.
    int queue_file = -1;
    if (is_rxqueue(statement.pipeline[n - 1])) {
        queue_file = open_scratch_file();
        if (queue_file < 0) return 1;
    }
    HostEnvironment env;
    std::vector<std::vector<std::string>> args(n);
    std::vector<std::vector<char*>> argvs(n);
    std::vector<Program> programs(n);
    std::vector<ProgramStage> stages(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Command& command = statement.pipeline[i];
        stages[i].moves = opened[i].moves;
        if (command.kind == Command::Kind::group) {
            stages[i].body = [this, &command] {
                return check_output(run_statements(command.body, false), output_target(command));
            };
            continue;
        }
        if (command.words.empty()) {
            stages[i].body = [] { return 0; };
            continue;
        }
        if (i + 1 == n && queue_file >= 0) {
            stages[i].body = [queue_file] { return copy_stream(0, queue_file) ? 0 : 1; };
            continue;
        }
        if (InternalHandler handler = find_internal(command, batch_ != nullptr)) {
            stages[i].body = [this, handler, &command] {
                return check_output(handler(*this, command), output_target(command));
            };
            continue;
        }
        programs[i] = resolve(command.words[0].text);
        Program& program = programs[i];
        if (program.kind == Program::not_found || program.kind == Program::not_runnable) {
            std::string name = command.words[0].text;
            Program::Kind kind = program.kind;
            stages[i].body = [name, kind] { return report_not_found(name, kind); };
            continue;
        }
        if (program.kind == Program::batch) {
            stages[i].body = [this, &program, &command] {
                return run_batch(program, word_texts(command.words));
            };
            continue;
        }
        if (program.kind == Program::rexx) {
            stages[i].body = [this, &program, &command] {
                return run_rexx(program, rexx_argument_string(command));
            };
            continue;
        }
        if (!program_arguments(program, command.words, args[i])) {
            stages[i].body = [] { return 1; };
            continue;
        }
        argvs[i] = pointers_to(args[i]);
        stages[i].path = program.host_path.c_str();
        stages[i].argv = argvs[i].data();
        stages[i].envp = env.envp();
    }
    if (queue_file < 0) return vosku::run_pipeline(stages, all_fds);
    int status = vosku::run_pipeline(stages, all_fds);
    std::string input;
    if (status == 0 && !read_scratch_file(queue_file, input)) status = 1;
    if (status == 0) status = queue_lines(statement.pipeline[n - 1], input);
    close_descriptor(queue_file);
    return status;
}

long Processor::start_command(const Command& command, std::size_t first_word, bool detached,
                              ArgumentForm form) {
    OpenedRedirections opened;
    if (!open_redirections(command, opened)) return -1;
    std::vector<Word> words(command.words.begin() + static_cast<std::ptrdiff_t>(first_word),
                            command.words.end());
    if (words.empty()) return 0;

    Command rest;
    rest.words = words;
    Program program;
    if (!find_internal(rest, false)) {
        program = resolve(words[0].text);
        if (program.kind == Program::not_found || program.kind == Program::not_runnable) {
            report_not_found(words[0].text, program.kind);
            return -1;
        }
    }
    std::vector<std::string> args;
    if (program.kind == Program::binary) {
        args = host_arguments(program, words, form);
    } else {
        // Internal commands and batch files run in a processor of their own.
        program = Program{Program::binary, self_path()};
        args = {"cmd.exe", "/C"};
        for (const Word& w : words)
            args.push_back(to_host_text(quote_word(w.text, lead_)));
    }
    std::vector<char*> argv = pointers_to(args);
    HostEnvironment env;
    ProgramStage stage;
    stage.path = program.host_path.c_str();
    stage.argv = argv.data();
    stage.envp = env.envp();
    stage.moves = opened.moves;
    long pid =
        start_background(stage, detached ? Background::detached : Background::shared, opened.fds);
    if (pid < 0) {
        std::fflush(stdout);
        put_text(words[0].text + ": " + error_text(last_error()) + "\n", stderr);
    }
    return pid;
}

} // namespace vosku::cmdproc
