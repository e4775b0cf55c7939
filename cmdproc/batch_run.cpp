// Running a batch file (.cmd) line by line in this processor: labels, the echo of lines,
// EXTPROC, and a file that takes another's place.
#include "cmdproc/batch.h"
#include "cmdproc/output.h"
#include "cmdproc/processor.h"

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/pipeline.h"

#include <cstdio>

namespace vosku::cmdproc {

namespace {

constexpr int max_batch_depth = 32;
// A line that grows past this by substitution (a file that calls itself with its arguments
// doubled) ends the batch file instead of eating the memory.
constexpr std::size_t max_batch_line = std::size_t(1) << 20;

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
    if (!read_host_file(host_path.c_str(), frame.content, std::string::npos)) return false;
    frame.content = from_host(std::move(frame.content));
    std::size_t eof = frame.content.find('\x1a');
    if (eof != std::string::npos) frame.content.resize(eof);
    for (std::size_t pos = 0; pos < frame.content.size();) {
        frame.line_starts.push_back(pos);
        std::size_t end = frame.content.find('\n', pos);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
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
    if (frame.line_starts.empty()) return false;
    std::string_view line = trim_front(frame.line(0));
    if (!line.empty() && line[0] == '@') line = trim_front(line.substr(1));
    if (line.size() < 8 || !equal_ascii_nocase(line.substr(0, 7), "extproc") || !is_blank(line[7]))
        return false;
    rest = trim_front(line.substr(8));
    return true;
}

} // namespace

std::string_view BatchFrame::line(std::size_t i) const {
    std::size_t start = line_starts[i];
    std::size_t end = i + 1 < line_starts.size() ? line_starts[i + 1] - 1 : content.size();
    std::string_view text(content.data() + start, end - start);
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    // A line ends at a zero byte: no name or word may hold one.
    return text.substr(0, text.find('\0'));
}

std::size_t BatchFrame::find_label(std::string_view name) const {
    for (std::size_t i = 0; i < line_starts.size(); ++i) {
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

int Processor::run_batch_lines(BatchFrame& frame) {
    // Variable names ignore case, as the processor's environment does on OS/2.
    VariableLookup lookup = [](std::string_view name) {
        std::string key(name);
        if (const char* value = sys_getenv(key.c_str())) return value;
        for (char& c : key)
            c = ascii_upper(c);
        return sys_getenv(key.c_str());
    };
    while (!frame.ended && frame.next_line < frame.line_starts.size()) {
        std::string_view line = trim_front(frame.line(frame.next_line++));
        if (line.empty() || line[0] == ':') continue; // a label
        bool quiet = line[0] == '@';
        if (quiet) line.remove_prefix(1);
        std::string text = substitute_batch_line(line, frame.args, frame.all_args, lookup);
        if (text.size() > max_batch_line) {
            std::fflush(stdout);
            std::fputs("The command line is too long.\n", stderr);
            return 1;
        }
        if (echo_on_ && !quiet && !trim_front(text).empty()) echo_line(text);
        frame.stop_line = false;
        int status = run_line(text, false);
        if (exit_requested_) {
            clear_exit(); // EXIT ends the batch file
            return exit_status_;
        }
        if (status == interrupted_status) return status;
        if (frame.replaced) break;
    }
    return errorlevel_;
}

} // namespace vosku::cmdproc
