// run_line: a line through the passes, then statement by statement to the built-ins or to the
// command processor.
#include "exec/executor.h"

#include <cstring>
#include <memory>
#include <vector>

#include "base/char_tables.h"
#include "base/messages.h"
#include "base/options.h"
#include "base/statement_chain.h"
#include "base/str_buffer.h"
#include "base/text.h"
#include "exec/backquote.h"
#include "exec/drive_change.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/process.h"
#include "session/screen_size.h"
#include "session/session_state.h"
#include "shellstate/aliases.h"
#include "shellstate/history.h"
#include "shellstate/rewrite.h"
#include "shellstate/variables.h"
#include "statement/arglist.h"
#include "statement/builtin_lookup.h"
#include "statement/error_stream.h"
#include "statement/session.h"

namespace vosku {

namespace {

// The rule a statement's separator gives the statement after it.
Chain chain_after(int separator) {
    switch (separator) {
    case sep_and:
        return Chain::if_ok;
    case sep_or:
        return Chain::if_failed;
    default:
        return Chain::always;
    }
}

bool is_pipe(int separator) {
    return separator == sep_pipe || separator == sep_pipe_both;
}

// A status that says more than success or failure: it stays what it is after a failed write.
bool is_special_status(int status) {
    return status == status_exit || status == status_also_cmd || status == status_interrupted;
}

// Runs a built-in with its error stream where the statement sends it. Its output is closed
// afterwards with every write checked: one that failed is reported and makes the status 1.
// What standard output holds from before (a prompt, a trace) stays in its buffer, so a built-in
// that writes nothing there costs no write; one that does flushes it with its own output. (A
// built-in that wrote whole buffers' worth, leaving as many bytes behind as there were, had its
// writes made then and checked by the stream's error indicator.)
int run_builtin(Session& session, const Command& command, std::FILE* source, ArgList& args) {
    int status;
    // A failure of standard output seen after the built-in is one of its own writes.
    sys_forget_write_failure(stdout);
    const std::size_t pending = sys_pending_output(stdout);
    {
        ErrorStream errors(args);
        if (!errors.ok()) return 1;
        status = command.handler(session, source, args);
    }
    const bool written = sys_write_failed(stdout) || sys_pending_output(stdout) != pending;
    // Errors go where they went before; a pipe's reader has the end of its input.
    if (!close_output(args, command.name, written) && !is_special_status(status)) status = 1;
    return status;
}

// The statement loop over the final text of a line. Built-ins run here; the first statement
// that is to run and is no built-in hands the line from that statement on to the command
// processor, so that nothing the shell ran runs again. Whether a statement runs is decided as
// the command processor decides it (next_statement_runs): a statement skipped after "&&" or "||"
// leaves the status as it was. `typed` is the line as it came to run_line: the name of the job
// a line that stops becomes.
int run_statements(Session& session, std::FILE* source, const char* line,
                   const PreparedLine* prepared, const char* typed) {
    const char* position = line;
    int status = 0;
    Chain chain = Chain::always; // how the statement at `position` follows the last one run
    for (int index = 0;; ++index) {
        ArgList args(position);
        // A line the alias pass wrote so that it reads back as it was parsed is not parsed again.
        if (prepared != nullptr && static_cast<std::size_t>(index) < prepared->statements.size())
            args.take_prepared(*prepared, index);
        else
            args.parse_statement();
        const bool runs = next_statement_runs(chain, status);
        if (args.parse_error != 0 && (args.count == 0 || !runs)) {
            report(msg_near_terminator);
            return 1;
        }
        if (args.count == 0) {
            // An empty statement ("a &;" at the end, say) changes nothing.
            if (*args.next == '\0') return status;
            position = args.next;
            continue;
        }
        if (!runs) {
            // A command of a pipeline skipped leaves the chain as it is, so the rest of the
            // pipeline is skipped with it.
            if (args.separator == sep_end) return status;
            if (!is_pipe(args.separator)) chain = chain_after(args.separator);
            position = args.next;
            continue;
        }
        const Command* command = session.builtins.lookup(args.words[0]);
        if (command == nullptr) return run_with_command_processor(position, typed);
        if (args.parse_error != 0) {
            report(msg_near_terminator);
            return 1;
        }
        status = run_builtin(session, *command, source, args);
        // `exit` ends the line whatever separator follows, so that "exit ; echo" still exits.
        if (status == status_exit) return status_exit;
        // The built-in asks for the whole line to be run by the command processor as well.
        if (status == status_also_cmd) return run_with_command_processor(line, typed);
        if (status == status_interrupted) {
            if (interrupted()) {
                std::fflush(stdout);
                std::fputs("\n^C\n", stderr);
            }
            return status_interrupted;
        }
        // After a pipe the command reading it has taken the rest of the line.
        if (args.separator == sep_end || is_pipe(args.separator)) return status;
        chain = chain_after(args.separator);
        position = args.next;
    }
}

} // namespace

int run_with_command_processor(const char* line, const char* typed) {
    if (shell_options.echo) {
        std::fputs(line, stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const char* argv[] = {command_processor_path(), "/C", line, nullptr};
    const int status = sys_spawn_job(command_processor_path(), argv, typed);
    if (status != -1) return status;
    // Not started at all (not executable, the line or the environment over the host's limit).
    report_command_processor_failure();
    return 1;
}

namespace {

// Pass 4 changes nothing in a line without back-quotes (and without single quotes while they
// quote), nor in any line while the `backquote` option is off: such a line skips it.
bool backquotes_absent(Session&, const char* text) {
    if (!shell_options.backquote) return true;
    return std::strpbrk(text, shell_options.single_quote ? "`'" : "`") == nullptr;
}

// One pass over the text of a line: it takes the text and writes a new one into `out`, which it
// finds empty (nothing written drops the line); the alias pass also says how its text parses
// (`prepared`). `skip` (when given) tells that the pass would leave its text unchanged, having
// done whatever else the pass does, so that it need not run.
struct Pass {
    char label; // the pass's number in the PASS-n trace of the `debug` option
    bool (*skip)(Session& session, const char* text);
    void (*run)(Session& session, const char* text, StrBuffer& out, PreparedLine& prepared);
};

// A skip test that needs nothing of the session.
template <bool (*test)(const char*)> bool plain(Session&, const char* text) {
    return test(text);
}

// A pass that hands back its text as a heap string (null drops the line).
template <HeapString (*pass)(const char*)>
void copied(Session&, const char* text, StrBuffer& out, PreparedLine&) {
    if (HeapString result = pass(text)) out.append(result.get());
}

// The same for a pass that works in the session.
template <HeapString (*pass)(Session&, const char*)>
void copied_in(Session& session, const char* text, StrBuffer& out, PreparedLine&) {
    if (HeapString result = pass(session, text)) out.append(result.get());
}

void variables_pass(Session& session, const char* text, StrBuffer& out, PreparedLine&) {
    expand_variables_into(session.variables, text, out);
}

void aliases_pass(Session&, const char* text, StrBuffer& out, PreparedLine& prepared) {
    expand_aliases_into(text, out, &prepared);
}

// The passes in the order they run.
constexpr Pass passes[] = {
    {'1', plain<history_records_unchanged>, copied<history_substitute>}, // shellstate/history.cpp
    {'2', plain<variables_leave_unchanged>, variables_pass},             // shellstate/variables.cpp
    {'3', nullptr, aliases_pass},                                        // shellstate/aliases.cpp
    {'4', backquotes_absent, copied_in<expand_backquotes>},              // exec/backquote.cpp
    {'5', rewrite_leaves_unchanged, copied_in<rewrite_commands>},        // shellstate/rewrite.cpp
};

// The pair of texts of one line, taken from the session's PassBuffers for its depth. A pair
// grown past `kept_capacity` is given back after its line.
constexpr int kept_capacity = 1 << 16;

class LineTexts {
public:
    explicit LineTexts(PassBuffers& buffers) : buffers_(buffers), depth_(buffers.depth++) {
        if (buffers.texts.size() <= depth_) {
            buffers.texts.push_back(std::make_unique<StrBuffer[]>(2));
            buffers.prepared.push_back(std::make_unique<PreparedLine>());
        }
        texts_ = buffers.texts[depth_].get();
        prepared_ = buffers.prepared[depth_].get();
        prepared_->clear();
    }
    ~LineTexts() {
        for (int i = 0; i < 2; ++i)
            if (texts_[i].capacity > kept_capacity) (void)texts_[i].detach();
        --buffers_.depth;
    }
    LineTexts(const LineTexts&) = delete;
    LineTexts& operator=(const LineTexts&) = delete;

    // How the alias pass's text parses, while no later pass has changed it.
    PreparedLine& prepared() { return *prepared_; }

    // The buffer the next pass writes, emptied; not the one `current` lies in.
    StrBuffer& next_out(const char* current) {
        StrBuffer& out = texts_[0].text == current ? texts_[1] : texts_[0];
        if (out.capacity != 0) {
            out.length = 0;
            out.text[0] = '\0';
        }
        return out;
    }

private:
    PassBuffers& buffers_;
    std::size_t depth_;
    StrBuffer* texts_;
    PreparedLine* prepared_;
};

} // namespace

int run_line(Session& session, std::FILE* source, const char* line) {
    // The interrupt flag (platform/interrupt.h), set by the handler start-up installed.
    clear_interrupt();
    session.screen.refresh(session.variables);

    while (is_blank(*line))
        ++line;
    if (*line == '\0' || *line == '#') return 0;
    if (is_bare_drive_change(line)) return change_drive(session, line);

    try {
        if (shell_options.debug) std::printf("PASS-0:{%s}\n", line);
        LineTexts texts(session.pass_buffers);
        const char* current = line;
        PreparedLine& prepared = texts.prepared();
        for (const Pass& pass : passes) {
            if (pass.skip == nullptr || !pass.skip(session, current)) {
                StrBuffer& out = texts.next_out(current);
                // What the alias pass knew of its text does not hold for a later pass's.
                prepared.clear();
                pass.run(session, current, out, prepared);
                if (out.length == 0) return 0;
                current = out.text;
            }
            if (shell_options.debug) std::printf("PASS-%c:{%s}\n", pass.label, current);
        }
        return run_statements(session, source, current,
                              prepared.text == current ? &prepared : nullptr, line);
    } catch (const Noclobber&) {
        report(msg_file_exists);
        return -1;
    } catch (...) {
        report(msg_internal_error);
        return -1;
    }
}

} // namespace vosku
