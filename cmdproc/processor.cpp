// The command processor: runs a line statement by statement, pipelines and redirections.
#include "cmdproc/processor.h"

#include "cmdproc/batch.h"
#include "cmdproc/internal_commands.h"
#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/pipeline.h"

#include <csignal>
#include <cstdio>

namespace vosku::cmdproc {

namespace {

const char* const extensions[] = {".exe", ".cmd", ".com", ""};

constexpr int interrupted_status = 128 + SIGINT;
constexpr int max_batch_depth = 32;

bool has_directory_part(const std::string& name) {
    return name.find_first_of("\\/") != std::string::npos || (name.size() >= 2 && name[1] == ':');
}

// The file-name part has an extension: a "." after its first byte.
bool has_extension(const std::string& name) {
    std::size_t base = name.find_last_of("\\/:");
    base = base == std::string::npos ? 0 : base + 1;
    std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > base;
}

bool ends_with_ci(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           same_name(std::string_view(text).substr(text.size() - suffix.size()), suffix);
}

// Classifies a host file found for a command word; not_found when it cannot run.
Program classify(std::string host_path, bool batch_name) {
    Program p;
    HostFileKind kind = host_file_kind(host_path.c_str());
    if (batch_name) {
        if (kind != HostFileKind::regular && kind != HostFileKind::executable) return p;
        std::string head;
        read_host_file(host_path.c_str(), head, 2);
        p.kind = head == "/*" ? Program::rexx : Program::batch;
    } else {
        if (kind != HostFileKind::executable) return p;
        p.kind = Program::binary;
    }
    p.host_path = std::move(host_path);
    return p;
}

std::string base_name(const std::string& host_path) {
    std::size_t slash = host_path.rfind('/');
    return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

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
        if (same_name(r.target, "nul") || same_name(r.target, "/dev/null")) {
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
            move_descriptor(m.source, m.target);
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

// An argument vector for execv, pointing into strings kept alive by the caller.
std::vector<char*> pointers_to(std::vector<std::string>& args) {
    std::vector<char*> out;
    out.reserve(args.size() + 1);
    for (std::string& a : args)
        out.push_back(a.data());
    out.push_back(nullptr);
    return out;
}

std::vector<std::string> word_texts(const std::vector<Word>& words, std::size_t first = 0) {
    std::vector<std::string> out;
    for (std::size_t i = first; i < words.size(); ++i)
        out.push_back(words[i].text);
    return out;
}

} // namespace

int report_not_found(const std::string& name) {
    std::fflush(stdout);
    std::fprintf(stderr,
                 "SYS1041: The name %s is not recognized as an internal or external command, "
                 "operable program or batch file.\n",
                 name.c_str());
    return 1;
}

void report_syntax_error() {
    std::fflush(stdout);
    std::fputs("SYS1003: The syntax of the command is incorrect.\n", stderr);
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

Program Processor::resolve(const std::string& name) const {
    if (name.empty()) return {};
    std::vector<std::string> names;
    if (has_extension(name)) {
        names.push_back(name);
        if (ends_with_ci(name, ".exe")) names.push_back(name.substr(0, name.size() - 4));
    } else {
        for (const char* ext : extensions)
            names.push_back(name + ext);
    }

    // Directories searched, in OS/2 form; an empty entry is the current directory.
    std::vector<std::string> dirs;
    if (has_directory_part(name)) {
        dirs.push_back("");
    } else {
        dirs.push_back("");
        if (const char* path = sys_getenv("PATH")) {
            std::string_view list = path;
            while (!list.empty()) {
                std::size_t semi = list.find(';');
                std::string_view entry = list.substr(0, semi);
                if (!entry.empty()) dirs.emplace_back(entry);
                if (semi == std::string_view::npos) break;
                list.remove_prefix(semi + 1);
            }
        }
    }

    // Exact names everywhere first, then names in another letter case: a directory read is
    // only needed when the exact name is nowhere.
    for (int pass = 0; pass < 2; ++pass) {
        for (const std::string& dir : dirs) {
            std::string host_dir;
            if (!dir.empty() && to_host(dir.c_str(), host_dir) != 0) continue;
            for (const std::string& n : names) {
                std::string host;
                if (pass == 0) {
                    if (dir.empty()) {
                        if (has_directory_part(n)) {
                            if (to_host_lexical(n.c_str(), host) != 0) continue;
                        } else {
                            host = n;
                        }
                    } else {
                        host = host_dir == "/" ? "/" + n : host_dir + "/" + n;
                    }
                } else {
                    std::string os2 = dir.empty() ? n : dir + "\\" + n;
                    if (to_host(os2.c_str(), host) != 0) continue;
                }
                Program p = classify(host, ends_with_ci(n, ".cmd"));
                if (p.kind == Program::not_found) continue;
                // A program found in the current directory is started by its full path.
                if (dir.empty() && !has_directory_part(n) && p.host_path[0] != '/') {
                    std::string full;
                    if (to_host_lexical(n.c_str(), full) == 0) p.host_path = full;
                }
                return p;
            }
        }
    }
    // A path that names a file that cannot be run: let the start say why.
    if (has_directory_part(name)) {
        std::string host;
        if (to_host(name.c_str(), host) == 0 &&
            host_file_kind(host.c_str()) == HostFileKind::regular)
            return Program{Program::binary, host};
    }
    return {};
}

std::vector<std::string> Processor::host_arguments(const Program& program,
                                                   const std::vector<Word>& words) const {
    std::vector<std::string> args;
    args.reserve(words.size());
    const std::string& typed = words[0].text;
    args.push_back(has_directory_part(typed) ? program.host_path : base_name(program.host_path));
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::string converted;
        host_argument(words[i].text.c_str(), converted);
        args.push_back(std::move(converted));
    }
    return args;
}

int Processor::run_line(std::string_view line, bool may_replace) {
    ParsedLine parsed = parse_line(line, lead_);
    if (parsed.error != ParseError::none) {
        report_syntax_error();
        return 1;
    }
    int status = 0;
    Separator previous = Separator::always;
    for (std::size_t i = 0; i < parsed.statements.size(); ++i) {
        const Statement& s = parsed.statements[i];
        bool run = previous == Separator::always || (previous == Separator::if_ok && status == 0) ||
                   (previous == Separator::if_failed && status != 0);
        previous = s.next;
        if (!run) continue;
        status = run_statement(s, may_replace && i + 1 == parsed.statements.size());
        if (exit_requested_) return exit_status_;
        if (status == interrupted_status) break;
    }
    return status;
}

int Processor::run_statement(const Statement& statement, bool may_replace) {
    if (statement.pipeline.size() == 1) return run_single(statement.pipeline[0], may_replace);
    return run_pipeline(statement);
}

int Processor::run_single(const Command& command, bool may_replace) {
    OpenedRedirections opened;
    if (!open_redirections(command, opened)) return 1;
    if (command.words.empty()) return 0; // ">x" alone only creates x

    if (InternalHandler handler = find_internal(command)) {
        LocalRedirections local(opened.moves);
        return handler(*this, command);
    }

    Program program = resolve(command.words[0].text);
    switch (program.kind) {
    case Program::not_found:
        return report_not_found(command.words[0].text);
    case Program::batch: {
        LocalRedirections local(opened.moves);
        std::vector<std::string> args = word_texts(command.words);
        return run_batch(program, args);
    }
    default:
        break;
    }

    std::vector<std::string> args;
    if (program.kind == Program::rexx) {
        Program rexx = resolve("rexx");
        if (rexx.kind != Program::binary) {
            std::fflush(stdout);
            std::fputs("REXX is not available: the rexx program is not installed.\n", stderr);
            return 1;
        }
        args.push_back("rexx");
        args.push_back(program.host_path);
        for (std::size_t i = 1; i < command.words.size(); ++i)
            args.push_back(command.words[i].text);
        program = rexx;
    } else {
        args = host_arguments(program, command.words);
    }
    std::vector<char*> argv = pointers_to(args);
    HostEnvironment env;

    if (may_replace) {
        // Nothing follows: this process becomes the program.
        std::fflush(stdout);
        std::fflush(stderr);
        for (const FdMove& m : opened.moves)
            move_descriptor(m.source, m.target);
        exec_program(program.host_path.c_str(), argv.data(), env.envp());
        int error = last_error();
        std::fprintf(stderr, "%s: %s\n", command.words[0].text.c_str(), error_text(error));
        return 126;
    }
    std::vector<ProgramStage> stages(1);
    stages[0].path = program.host_path.c_str();
    stages[0].argv = argv.data();
    stages[0].envp = env.envp();
    stages[0].moves = opened.moves;
    return vosku::run_pipeline(stages, opened.fds);
}

int Processor::run_pipeline(const Statement& statement) {
    std::size_t n = statement.pipeline.size();
    std::vector<OpenedRedirections> opened(n);
    std::vector<int> all_fds;
    for (std::size_t i = 0; i < n; ++i) {
        if (!open_redirections(statement.pipeline[i], opened[i])) return 1;
        all_fds.insert(all_fds.end(), opened[i].fds.begin(), opened[i].fds.end());
    }
    HostEnvironment env;
    std::vector<std::vector<std::string>> args(n);
    std::vector<std::vector<char*>> argvs(n);
    std::vector<Program> programs(n);
    std::vector<ProgramStage> stages(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Command& command = statement.pipeline[i];
        stages[i].moves = opened[i].moves;
        if (command.words.empty()) {
            stages[i].body = [] { return 0; };
            continue;
        }
        if (InternalHandler handler = find_internal(command)) {
            stages[i].body = [this, handler, &command] { return handler(*this, command); };
            continue;
        }
        programs[i] = resolve(command.words[0].text);
        Program& program = programs[i];
        if (program.kind == Program::not_found) {
            std::string name = command.words[0].text;
            stages[i].body = [name] { return report_not_found(name); };
            continue;
        }
        if (program.kind == Program::batch) {
            stages[i].body = [this, &program, &command] {
                return run_batch(program, word_texts(command.words));
            };
            continue;
        }
        if (program.kind == Program::rexx) {
            Program rexx = resolve("rexx");
            if (rexx.kind != Program::binary) {
                stages[i].body = [] {
                    std::fputs("REXX is not available: the rexx program is not installed.\n",
                               stderr);
                    return 1;
                };
                continue;
            }
            args[i] = {"rexx", program.host_path};
            for (std::size_t k = 1; k < command.words.size(); ++k)
                args[i].push_back(command.words[k].text);
            program = rexx;
        } else {
            args[i] = host_arguments(program, command.words);
        }
        argvs[i] = pointers_to(args[i]);
        stages[i].path = program.host_path.c_str();
        stages[i].argv = argvs[i].data();
        stages[i].envp = env.envp();
    }
    return vosku::run_pipeline(stages, all_fds);
}

int Processor::run_batch(const Program& program, const std::vector<std::string>& args) {
    if (batch_depth_ >= max_batch_depth) {
        std::fflush(stdout);
        std::fputs("Batch files are nested too deeply.\n", stderr);
        return 1;
    }
    std::string content;
    if (!read_host_file(program.host_path.c_str(), content, std::string::npos)) {
        std::fflush(stdout);
        std::fputs("SYS0002: The system cannot find the file specified.\n", stderr);
        return 1;
    }
    std::vector<std::string> quoted;
    quoted.reserve(args.size());
    for (const std::string& a : args)
        quoted.push_back(quote_word(a));
    // Variable names ignore case, as the processor's environment does on OS/2.
    VariableLookup lookup = [](std::string_view name) {
        std::string key(name);
        if (const char* value = sys_getenv(key.c_str())) return value;
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return sys_getenv(key.c_str());
    };

    ++batch_depth_;
    int status = 0;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string_view line(content.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
            line.remove_prefix(1);
        if (!line.empty() && line[0] == '@') line.remove_prefix(1);
        std::string text = substitute_batch_line(line, quoted, lookup);
        std::string_view trimmed = text;
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
            trimmed.remove_suffix(1);
        if (same_name(trimmed, "echo off") || same_name(trimmed, "echo on")) continue;
        status = run_line(text, false);
        if (exit_requested_) {
            clear_exit(); // EXIT ends the batch file
            status = exit_status_;
            break;
        }
        if (status == interrupted_status) break;
    }
    --batch_depth_;
    return status;
}

long Processor::start_command(const Command& command, std::size_t first_word, bool detached) {
    OpenedRedirections opened;
    if (!open_redirections(command, opened)) return -1;
    std::vector<Word> words(command.words.begin() + static_cast<std::ptrdiff_t>(first_word),
                            command.words.end());
    if (words.empty()) return 0;

    Command rest;
    rest.words = words;
    Program program;
    if (!find_internal(rest)) {
        program = resolve(words[0].text);
        if (program.kind == Program::not_found) {
            report_not_found(words[0].text);
            return -1;
        }
    }
    std::vector<std::string> args;
    if (program.kind == Program::binary) {
        args = host_arguments(program, words);
    } else {
        // Internal commands and batch files run in a processor of their own.
        program = Program{Program::binary, self_path()};
        args = {"cmd.exe", "/C"};
        for (const Word& w : words)
            args.push_back(quote_word(w.text));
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
        std::fprintf(stderr, "%s: %s\n", words[0].text.c_str(), error_text(last_error()));
    }
    return pid;
}

} // namespace vosku::cmdproc
