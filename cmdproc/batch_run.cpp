// Running a batch file (.cmd) line by line in this processor: labels, the echo of lines,
// EXTPROC, and a file that takes another's place.
#include "cmdproc/batch.h"
#include "cmdproc/output.h"
#include "cmdproc/processor.h"

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/pipeline.h"

#include <cstdio>

namespace vosku::cmdproc {

namespace {

constexpr int max_batch_depth = 32;

std::string_view trim_front(std::string_view text) {
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Reads the file into the frame: its lines (up to a Ctrl-Z, which old editors put at the end)
// and its arguments, quoted for the lines they are put into.
bool load_batch(BatchFrame& frame, const std::string& host_path,
                const std::vector<std::string>& args, const LeadBytes& lead) {
    frame.host_path = host_path;
    if (vosku::from_host(host_path.c_str(), frame.os2_path) != 0) frame.os2_path.clear();
    auto text = std::make_shared<BatchText>();
    if (!read_host_file(host_path.c_str(), text->content, std::string::npos)) return false;
    text->content = from_host(std::move(text->content));
    std::size_t eof = text->content.find('\x1a');
    if (eof != std::string::npos) text->content.resize(eof);
    for (std::size_t pos = 0; pos < text->content.size();) {
        text->line_starts.push_back(pos);
        std::size_t end = text->content.find('\n', pos);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    frame.text = std::move(text);
    for (std::size_t i = 0; i < args.size(); ++i) {
        frame.args.push_back(quote_word(args[i], lead));
        if (i == 0) continue;
        if (i > 1) frame.all_args += ' ';
        frame.all_args += frame.args.back();
    }
    return true;
}

// The program and its words after "EXTPROC" on the first line; false when it has none.
bool extproc_line(const BatchFrame& frame, std::string_view& rest) {
    if (frame.line_count() == 0) return false;
    std::string_view line = trim_front(frame.line(0));
    if (!line.empty() && line[0] == '@') line = trim_front(line.substr(1));
    if (line.size() < 8 || !equal_ascii_nocase(line.substr(0, 7), "extproc") || !is_blank(line[7]))
        return false;
    rest = trim_front(line.substr(8));
    return true;
}

} // namespace

std::string_view BatchFrame::line(std::size_t i) const {
    const std::vector<std::size_t>& starts = this->text->line_starts;
    const std::string& content = this->text->content;
    std::size_t start = starts[i];
    std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : content.size();
    std::string_view text(content.data() + start, end - start);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // A line ends at a zero byte: no name or word may hold one.
    return text.substr(0, text.find('\0'));
}

std::size_t BatchFrame::find_label(std::string_view name) const {
    for (std::size_t i = 0; i < line_count(); ++i) {
        std::string_view text = trim_front(line(i));
        if (text.empty() || text[0] != ':') continue;
        text.remove_prefix(1);
        std::size_t end = 0;
        while (end < text.size() && !is_blank(text[end]))
            ++end;
        if (equal_ascii_nocase(text.substr(0, end), name)) return i;
    }
    return std::string_view::npos;
}

void Processor::echo_line(std::string_view text) const {
    char directory[4200];
    if (sys_getcwd(directory, sizeof directory) != 0) directory[0] = '\0';
    put_text("[" + std::string(directory) + "]" + std::string(text) + "\n");
    std::fflush(stdout);
}

int Processor::run_batch(const Program& program, const std::vector<std::string>& args) {
    if (batch_depth_ >= max_batch_depth) {
        std::fflush(stdout);
        std::fputs("Batch files are nested too deeply.\n", stderr);
        return 1;
    }
    BatchFrame* caller = batch_;
    ++batch_depth_;
    std::string path = program.host_path;
    std::vector<std::string> arguments = args;
    int status = 1;
    for (;;) {
        BatchFrame frame;
        if (!load_batch(frame, path, arguments, lead_bytes())) {
            std::fflush(stdout);
            std::fputs("SYS0002: The system cannot find the file specified.\n", stderr);
            status = 1;
            break;
        }
        std::string_view extproc;
        if (extproc_line(frame, extproc)) {
            status = run_extproc(frame, extproc, arguments);
            break;
        }
        batch_ = &frame;
        status = run_batch_lines(frame);
        batch_ = caller;
        // What SETLOCAL saved comes back when the file ends without ENDLOCAL.
        if (!frame.locals.empty()) restore_local(frame.locals.front());
        if (!frame.replaced || status == interrupted_status) break;
        path = std::move(frame.replacement_path);
        arguments = std::move(frame.replacement_args);
    }
    --batch_depth_;
    return status;
}

int Processor::run_extproc(const BatchFrame& frame, std::string_view rest,
                           const std::vector<std::string>& args) {
    ParsedLine parsed = parse_line(rest, lead_);
    Command command;
    if (parsed.error == ParseError::none && !parsed.statements.empty())
        command.words = parsed.statements[0].pipeline[0].words;
    if (command.words.empty()) {
        report_syntax_error();
        return 1;
    }
    command.words.push_back(Word{frame.host_path});
    for (std::size_t i = 1; i < args.size(); ++i)
        command.words.push_back(Word{args[i]});
    for (const Word& w : command.words) {
        if (!command.text.empty()) command.text += ' ';
        command.text += quote_word(w.text, lead_bytes());
        if (command.name_end == 0) command.name_end = command.text.size();
    }
    return run_called(command);
}

namespace {

// More "(" than ")" outside quotes and carets.
bool more_opened_than_closed(std::string_view text) {
    long open = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') quoted = !quoted;
        else if (c == '\n') quoted = false;
        else if (!quoted && c == '^') ++i;
        else if (!quoted && c == '(') ++open;
        else if (!quoted && c == ')' && open > 0) --open;
    }
    return open > 0;
}

} // namespace

// A statement whose group is not closed goes on in the lines after it (IF ... ( ... ) ELSE
// ( ... ) over several lines): true when `text` ends inside such a group. A line that does not
// parse for another reason takes its block with it when its parentheses are open, so that the
// error stops the whole block and no line of either branch runs on its own.
bool Processor::block_goes_on(std::string_view text) const {
    ParseError error = parse_line(text, lead_, LineSource::batch_file).error;
    return error == ParseError::open_group ||
           (error != ParseError::none && more_opened_than_closed(text));
}

// Variable names ignore case, as the processor's environment does on OS/2.
VariableLookup processor_variables(const Processor& processor, std::string& storage) {
    return command_line_variables([&processor] { return processor.errorlevel(); }, storage);
}

int Processor::run_batch_lines(BatchFrame& frame) {
    VariableLookup lookup = processor_variables(*this, dynamic_value_);
    auto substituted = [&](std::string_view line) {
        return substitute_batch_line(line, frame.args, frame.all_args, lookup, frame.os2_path);
    };
    while (!frame.ended && frame.next_line < frame.line_count()) {
        std::string_view line = trim_front(frame.line(frame.next_line++));
        if (line.empty() || line[0] == ':') continue; // a label
        bool quiet = line[0] == '@';
        if (quiet) line.remove_prefix(1);
        std::string text = substituted(line);
        // A line without ")" closes no group: the block goes on without a parse of it all.
        bool goes_on = frame.next_line < frame.line_count() && block_goes_on(text);
        while (goes_on && text.size() <= max_batch_line) {
            std::string next = substituted(frame.line(frame.next_line++));
            text += "\n" + next;
            goes_on = frame.next_line < frame.line_count() &&
                      (next.find(')') == std::string::npos || block_goes_on(text));
        }
        if (text.size() > max_batch_line) {
            std::fflush(stdout);
            std::fputs("The command line is too long.\n", stderr);
            return 1;
        }
        if (echo_on_ && !quiet && !trim_front(text).empty()) echo_line(text);
        frame.stop_line = false;
        int status = run_line(text, false);
        if (exit_requested_) {
            // EXIT /B ends this file or subroutine; a plain EXIT the file a subroutine is in.
            if (frame.subroutine && !exit_frame_only_) return exit_status_;
            clear_exit();
            return exit_status_;
        }
        if (status == interrupted_status) return status;
        if (frame.replaced) break;
    }
    return errorlevel_;
}

int Processor::run_subroutine(std::string_view label, const std::vector<std::string>& args) {
    BatchFrame* caller = batch_;
    if (!caller) return 0;
    std::size_t line = caller->find_label(label);
    if (line == std::string_view::npos) {
        std::fflush(stdout);
        put_text("The system cannot find the batch label specified - " + std::string(label) +
                     "\n",
                 stderr);
        return 1;
    }
    BatchFrame frame;
    frame.host_path = caller->host_path;
    frame.os2_path = caller->os2_path;
    frame.text = caller->text;
    frame.subroutine = true;
    frame.next_line = line + 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        frame.args.push_back(quote_word(args[i], lead_bytes()));
        if (i == 0) continue;
        if (i > 1) frame.all_args += ' ';
        frame.all_args += frame.args.back();
    }
    batch_ = &frame;
    int status = run_batch_lines(frame);
    batch_ = caller;
    // What SETLOCAL saved in the subroutine comes back when it ends.
    if (!frame.locals.empty()) restore_local(frame.locals.front());
    if (frame.replaced) {
        // A batch file named without CALL takes the place of the file the subroutine is in.
        caller->replaced = true;
        caller->replacement_path = std::move(frame.replacement_path);
        caller->replacement_args = std::move(frame.replacement_args);
        caller->stop_line = true;
    }
    if (exit_requested_ && !exit_frame_only_) caller->stop_line = true;
    return status;
}

} // namespace vosku::cmdproc
