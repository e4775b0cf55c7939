// Script-case runner: runs every case of a .case file against the real shell (or the built
// cmd.exe, when the file says so) in a fresh temporary directory and compares standard output,
// standard error and exit status exactly.
//
// Usage: case_runner VOSKU CMD_DIR FILE.case [NAME-SUBSTRING]
//        case_runner --self-test
// The format is described in tests/cases/README.md. Every case of the file runs; each failure
// is shown with a diff; the exit status is 1 when any case failed.
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <locale.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "tests/support/host_programs.h"

namespace {

namespace fs = std::filesystem;

// The longest a case, its setup or its after script may run, in milliseconds: many times what
// a quiet machine needs, times VOSKU_TEST_TIMEOUT_SCALE.
long timeout_ms() {
    static const long limit = static_cast<long>(20000 * vosku_test::timeout_scale());
    return limit;
}

struct Section {
    std::string kind; // args, env, file, dir, setup, stdin, stdout, stderr, status, after...
    std::string arg;  // PATH of file and dir, NAME of program and locale
    // Drops the line end that closes the body's last line. body_of does this before decoding, so
    // with esc a final \n written as an escape survives.
    bool noeol = false;
    bool esc = false;
    bool exec = false; // a file made executable
    std::string body;  // lines with their line ends
    int line = 0;      // line of the section header
};

// One "### NAME" entry. The line is that of its header, printed beside a failure so that the case
// can be found.
struct Case {
    std::string name;
    int line = 0;
    std::vector<Section> sections;
};

// A whole file: the program its cases run, the defaults of its header, its cases.
struct CaseFile {
    // Stays "vosku" when the header has no program section; with several, the last one counts.
    std::string program = "vosku"; // or cmd.exe
    // Kept under their "default-" names until effective_sections strips the prefix. The program
    // section is not stored here, since parse_cases uses it up at once.
    std::vector<Section> defaults; // default-args, -env, -file, -setup
    std::vector<Case> cases;
};

// The sections a case may have, and those only the header before the first case may have.
const char* const case_kinds[] = {"args",         "env",          "file",   "dir",    "setup",
                                  "stdin",        "stdout",       "stderr", "status", "after",
                                  "after-stdout", "unprivileged", "locale"};
const char* const header_kinds[] = {"program",      "default-args",  "default-env",
                                    "default-file", "default-setup", "default-locale"};

template <std::size_t N> bool listed(const char* const (&kinds)[N], const std::string& kind) {
    for (const char* k : kinds)
        if (kind == k) return true;
    return false;
}

// Reads a section header line ("--- KIND [ARG] [FLAGS]"); `error` receives a format fault.
Section section_header(const std::string& line, int number, bool in_header, std::string& error) {
    std::istringstream words(line.substr(4));
    Section section;
    section.line = number;
    words >> section.kind;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(number) + ": " + what;
        return section;
    };
    bool takes_name =
        section.kind == "program" || section.kind == "locale" || section.kind == "default-locale";
    bool takes_path = takes_name || section.kind == "file" || section.kind == "dir" ||
                      section.kind == "default-file";
    std::string word;
    while (words >> word) {
        if (word == "noeol")
            section.noeol = true;
        else if (word == "esc")
            section.esc = true;
        else if (word == "exec" && (section.kind == "file" || section.kind == "default-file"))
            section.exec = true;
        else if (section.arg.empty() && takes_path)
            section.arg = word;
        else
            return fail("unknown flag " + word);
    }
    if (in_header && !listed(header_kinds, section.kind))
        return fail(listed(case_kinds, section.kind) ? "section before the first case"
                                                     : "unknown section " + section.kind);
    if (!in_header && !listed(case_kinds, section.kind))
        return fail(listed(header_kinds, section.kind)
                        ? section.kind + " belongs before the first case"
                        : "unknown section " + section.kind);
    if (takes_path && section.arg.empty())
        return fail(section.kind + (takes_name ? " needs a name" : " needs a path"));
    if (section.kind == "program" && section.arg != "vosku" && section.arg != "cmd.exe")
        return fail("program is vosku or cmd.exe, not " + section.arg);
    return section;
}

// Splits `text` into its header and its cases; `error` receives the first format fault.
CaseFile parse_cases(const std::string& text, std::string& error) {
    CaseFile file;
    // The section that body lines are added to, or null while lines are ignored. It points into a
    // vector that may move its elements when it grows, so it is set anew after each push_back that
    // could affect it.
    Section* open = nullptr;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline meets the end of the text only on a last line without a line end. A file ending
        // in "last" thus gives the body "last", not "last\n", and an expected text is compared
        // without an invented line end.
        bool had_end = !in.eof();
        // The blank belongs to both prefixes: a lone "---" is ordinary body text, but a body line
        // beginning "--- " would be read as a header. With esc such a line can be written as
        // "\x2d-- ".
        if (line.rfind("### ", 0) == 0) {
            file.cases.push_back(Case{line.substr(4), number, {}});
            // Lines between a case's name and its first section are dropped, as are those before
            // the first header, which leaves room for comments.
            open = nullptr;
        } else if (line.rfind("--- ", 0) == 0) {
            bool in_header = file.cases.empty();
            Section section = section_header(line, number, in_header, error);
            // The first fault discards everything parsed so far, so no half-read file is run.
            if (!error.empty()) return {};
            if (section.kind == "program") {
                file.program = section.arg;
                // A program section is a header line without a body: the lines after it are
                // ignored up to the next header.
                open = nullptr;
                continue;
            }
            std::vector<Section>& list = in_header ? file.defaults : file.cases.back().sections;
            list.push_back(section);
            // Taken after push_back, which may have moved the list's elements.
            open = &list.back();
        } else if (open != nullptr) {
            open->body += line;
            if (had_end) open->body += '\n';
        }
    }
    return file;
}

// Decodes \e \n \r \t \\ \xHH.
std::string decode_escapes(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it stands.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        switch (c) {
        case 'e':
            out += '\x1b';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case 'x':
            // Here i is at the 'x', so i + 2 must still lie inside the text for both digits to
            // exist. "\x41" becomes "A" and i moves to the second digit; "\x4" falls through and
            // is kept with its backslash.
            if (i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
                break;
            }
            [[fallthrough]];
        default:
            // An unknown escape keeps its backslash, so "\q" stays "\q", whereas the \t in an
            // undoubled "C:\tmp" turns into a tab.
            out += '\\';
            out += c;
        }
    }
    return out;
}

struct Placeholders {
    std::string tmp, tmpw, cmd, cmdw, hostbin, hostbinw;
};

std::string backslashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// "{REPEAT:COUNT:TEXT}" at `at` in `s`: TEXT (without "}") COUNT times into `out`, and the
// length of the placeholder; 0 when there is none at `at`.
std::size_t repeat_placeholder(const std::string& s, std::size_t at, std::string& out) {
    static const std::string opening = "{REPEAT:";
    // compare stops at the end of `s`, so a cut-off "{REPEAT" near the end simply does not match.
    if (s.compare(at, opening.size(), opening) != 0) return 0;
    std::size_t count_at = at + opening.size();
    std::size_t colon = s.find(':', count_at);
    // A missing colon is passed on as npos, so that the next test covers both a missing colon and
    // a missing brace, as well as an empty count.
    std::size_t close = colon == std::string::npos ? colon : s.find('}', colon);
    if (close == std::string::npos || colon == count_at) return 0;
    std::string count_text = s.substr(count_at, colon - count_at);
    // Only digits, and at most seven of them: stol can then neither throw nor overflow, and the
    // count is at most 9999999.
    if (count_text.find_first_not_of("0123456789") != std::string::npos || count_text.size() > 7)
        return 0;
    // Ends at the first "}", so TEXT cannot hold another placeholder. Nothing in it is filled in
    // either, because substitute continues behind the whole placeholder.
    std::string text = s.substr(colon + 1, close - colon - 1);
    for (long n = std::stol(count_text); n > 0; --n)
        out += text;
    // The length consumed, not the length written: 13 for "{REPEAT:3:ab}", which writes "ababab".
    // A count of 0 writes nothing but still returns a length, so the placeholder disappears.
    return close + 1 - at;
}

std::string substitute(const std::string& s, const Placeholders& p) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (std::size_t n = repeat_placeholder(s, i, out)) {
            i += n;
            continue;
        }
        struct Name {
            const char* text;
            const std::string* value;
        } names[] = {{"{TMPW}", &p.tmpw}, {"{TMP}", &p.tmp},           {"{CMDW}", &p.cmdw},
                     {"{CMD}", &p.cmd},   {"{HOSTBINW}", &p.hostbinw}, {"{HOSTBIN}", &p.hostbin}};
        bool replaced = false;
        for (const Name& name : names) {
            std::size_t n = std::strlen(name.text);
            if (s.compare(i, n, name.text) == 0) {
                out += *name.value;
                i += n;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += s[i++];
    }
    return out;
}

// The body as the case means it: escapes decoded, last line end dropped, placeholders filled.
std::string body_of(const Section& section, const Placeholders& p, bool placeholders) {
    std::string body = section.body;
    // Removes a single line end, before decoding: the body "a\n" becomes "a", while one that ends
    // in an empty line keeps the line end before it.
    if (section.noeol && !body.empty() && body.back() == '\n') body.pop_back();
    // Must come before the placeholders are filled. The value of {TMPW} holds backslashes, and
    // decoding "\tmp\v" afterwards would turn its "\t" into a tab.
    if (section.esc) body = decode_escapes(body);
    return placeholders ? substitute(body, p) : body;
}

// "{FILE:NAME}" in an expected text: the content of the case directory's file NAME as the case
// left it (the after script has run), without its last line end.
std::string substitute_files(const std::string& s, const fs::path& dir) {
    static const std::string opening = "{FILE:";
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t close = s.find('}', i);
        // Without a closing brace the opening is ordinary text and is copied character by
        // character.
        if (s.compare(i, opening.size(), opening) != 0 || close == std::string::npos) {
            out += s[i++];
            continue;
        }
        std::string name = s.substr(i + opening.size(), close - i - opening.size());
        std::ifstream in(dir / name, std::ios::binary);
        if (!in) {
            // The marker goes into the expected text, so a file the case did not leave behind
            // shows up by name in the diff.
            out += "<no file " + name + ">";
        } else {
            std::stringstream content;
            content << in.rdbuf();
            std::string text = content.str();
            // With its line end gone the content fits inside a line: a file "pid" holding "123\n"
            // turns "is {FILE:pid}." into "is 123.".
            if (!text.empty() && text.back() == '\n') text.pop_back();
            out += text;
        }
        i = close + 1;
    }
    return out;
}

// The last line end does not start another line, but an empty line counts: "-c\n\n" gives "-c" and
// "", and an empty body gives no lines.
std::vector<std::string> lines_of(const std::string& body) {
    std::vector<std::string> lines;
    std::istringstream in(body);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The locale of every case that asks for no other: the one a user's login gives (LANG alone).
constexpr const char* default_locale = "C.UTF-8";

// The value that dircolors -b output ("LS_COLORS='...';") gives LS_COLORS, its quoting undone;
// nothing when the text sets no colours.
std::optional<std::string> ls_colors_of(const std::string& text) {
    static const std::string opening = "LS_COLORS='";
    std::size_t at = text.rfind(opening, 0) == 0 ? 0 : text.find("\n" + opening);
    if (at == std::string::npos) return std::nullopt;
    at = text.find('\'', at) + 1;
    std::string value;
    for (;;) { // 'a'\''b' is a'b
        std::size_t close = text.find('\'', at);
        if (close == std::string::npos) return std::nullopt;
        value.append(text, at, close - at);
        if (text.compare(close, 4, "'\\''") != 0) break;
        value += '\'';
        at = close + 4;
    }
    if (value.empty()) return std::nullopt;
    return value;
}

// One env line: "NAME=value" sets NAME (replacing an earlier value), "-NAME" removes it.
void apply_env_line(std::vector<std::string>& env, const std::string& line) {
    if (line.empty()) return;
    std::string name = line[0] == '-' ? line.substr(1) : line.substr(0, line.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
    if (line[0] != '-') env.push_back(line);
}

// What a user's login adds to a case's environment: the locale and the colours of listings.
void add_login_environment(std::vector<std::string>& env, const std::string& ls_colors) {
    apply_env_line(env, std::string("LANG=") + default_locale);
    apply_env_line(env, "LS_COLORS=" + ls_colors);
}

// The first locale that LANG or an LC_ variable of `env` names and this machine lacks (a case
// would quietly run in C instead); empty when all are there.
std::string missing_locale(const std::vector<std::string>& env) {
    for (const std::string& e : env) {
        if (e.rfind("LANG=", 0) != 0 && e.rfind("LC_", 0) != 0) continue;
        std::string name = e.substr(e.find('=') + 1);
        if (name.empty()) continue;
        locale_t probe = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(0));
        if (probe == static_cast<locale_t>(0)) return name;
        freelocale(probe);
    }
    return "";
}

struct Outcome {
    std::string out, err;
    // Stays -1 after a timeout or a failed start of the process. A status section accepts 0 to
    // 255, so -1 matches no expectation.
    int status = -1;
    std::string failure; // set when the program could not run or timed out
};

// The user and group a case marked unprivileged runs as when the runner has root's rights.
constexpr uid_t unprivileged_id = 65534;

// Runs argv in `dir` with `env`, feeding `input`; collects both streams and the exit status.
// `program` is started with `argv` (argv[0] as the name it sees). With no input at all (`input`
// null), standard input is /dev/null. With `unprivileged`, a runner with root's rights starts it
// as user and group 65534 without supplementary groups.
Outcome run(const std::string& program, const std::vector<std::string>& argv,
            const std::string& dir, const std::vector<std::string>& env,
            const std::string* input_text, bool unprivileged = false) {
    static const std::string nothing;
    const std::string& input = input_text != nullptr ? *input_text : nothing;
    Outcome result;
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        result.failure = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    pid_t pid = fork();
    if (pid < 0) {
        result.failure = std::string("fork: ") + std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        setpgid(0, 0);
        if (input_text != nullptr) {
            dup2(in_pipe[0], 0);
        } else {
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
            if (null > 0) close(null);
        }
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        signal(SIGPIPE, SIG_DFL);
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(unprivileged_id) != 0 ||
             setuid(unprivileged_id) != 0)) {
            std::fprintf(stderr, "case_runner: cannot give up root's rights: %s\n",
                         std::strerror(errno));
            _exit(126);
        }
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        execve(program.c_str(), args.data(), envp.data());
        std::fprintf(stderr, "case_runner: cannot run %s: %s\n", program.c_str(),
                     std::strerror(errno));
        _exit(127);
    }
    setpgid(pid, pid);
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    int to_child = in_pipe[1];
    fcntl(to_child, F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    int from_out = out_pipe[0], from_err = err_pipe[0];
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool timed_out = false;
    while (from_out >= 0 || from_err >= 0) {
        pollfd fds[3];
        int n = 0;
        if (to_child >= 0) fds[n++] = {to_child, POLLOUT, 0};
        if (from_out >= 0) fds[n++] = {from_out, POLLIN, 0};
        if (from_err >= 0) fds[n++] = {from_err, POLLIN, 0};
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsed_ms =
            (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        long left = timeout_ms() - elapsed_ms;
        if (left <= 0) {
            timed_out = true;
            break;
        }
        int ready = poll(fds, static_cast<nfds_t>(n), static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == to_child) {
                ssize_t w = write(to_child, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                if (w < 0 && errno != EAGAIN) written = input.size(); // the shell stopped reading
                if (written >= input.size()) {
                    close(to_child);
                    to_child = -1;
                }
                continue;
            }
            char buffer[65536];
            ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
            if (r > 0) {
                (fds[i].fd == from_out ? result.out : result.err)
                    .append(buffer, static_cast<std::size_t>(r));
            } else if (r == 0 || errno != EINTR) {
                close(fds[i].fd);
                (fds[i].fd == from_out ? from_out : from_err) = -1;
            }
        }
    }
    if (timed_out) kill(-pid, SIGKILL);
    for (int fd : {to_child, from_out, from_err})
        if (fd >= 0) close(fd);
    int status = 0;
    // The output pipes closed: the shell is ending; give it the rest of the time.
    for (;;) {
        pid_t done = waitpid(pid, &status, timed_out ? 0 : WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) break;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long elapsed_ms =
            (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed_ms >= timeout_ms()) {
            kill(-pid, SIGKILL);
            timed_out = true;
        } else {
            usleep(2000);
        }
    }
    kill(-pid, SIGKILL); // anything left behind in the group (background programs)
    if (timed_out) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.1f", static_cast<double>(timeout_ms()) / 1000);
        result.failure = std::string("timed out after ") + limit + " seconds";
    } else if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.failure = std::string("killed by signal ") + strsignal(WTERMSIG(status));
        result.status = 128 + WTERMSIG(status);
    }
    return result;
}

// A unified diff of two texts, through diff(1).
std::string diff_texts(const std::string& expected, const std::string& actual,
                       const fs::path& dir) {
    fs::path a = dir / "expected", b = dir / "actual";
    std::ofstream(a, std::ios::binary) << expected;
    std::ofstream(b, std::ios::binary) << actual;
    // The fixed labels keep temporary paths out of the report, cat -A makes tabs, control
    // characters and line ends visible, and sed indents the diff below its heading. If the pipe
    // cannot be started the diff is empty, but the caller's "differs" line still marks the
    // failure.
    std::string command = "diff -u --label expected --label actual '" + a.string() + "' '" +
                          b.string() + "' | cat -A | sed 's/^/    /'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    fs::remove(a);
    fs::remove(b);
    return out;
}

bool write_file(const fs::path& path, const std::string& content, bool executable) {
    std::error_code ec;
    // A file section may name a path such as bin/x without a dir section for bin.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << content;
    // Closed before the result is computed, so that a write failing at the final flush is noticed
    // too.
    out.close();
    if (executable)
        fs::permissions(path,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        ec);
    return static_cast<bool>(out) && !ec;
}

// Removes a case directory whatever modes the case gave its directories.
void remove_tree(const fs::path& root) {
    std::error_code ec;
    // The root comes first: without read and search permission on it the iterator could not list
    // its entries.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Runs before the iterator steps into the directory, which happens at the next increment.
        // Symbolic links are left out because changing permissions follows them and could reach a
        // directory outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root, ec);
}

// The sections a case runs with: the file's defaults first (default-args only when the case has
// no args of its own), as the sections they stand for, then the case's own.
std::vector<Section> effective_sections(const CaseFile& file, const Case& c) {
    bool own_args = false;
    for (const Section& s : c.sections)
        own_args = own_args || s.kind == "args";
    std::vector<Section> sections;
    for (Section s : file.defaults) {
        if (s.kind == "default-args" && own_args) continue;
        // "default-env" becomes "env", so run_in needs no knowledge of defaults. The loop works on
        // copies, which leaves the file's sections intact for the next case.
        s.kind = s.kind.substr(std::strlen("default-"));
        sections.push_back(s);
    }
    // The case's own sections come last and so prevail: its env lines replace default ones of the
    // same name, its files overwrite default files of the same path, and its setup runs after the
    // default setup.
    sections.insert(sections.end(), c.sections.begin(), c.sections.end());
    return sections;
}

struct Runner {
    std::string vosku, cmd_dir;
    std::string cmd_exe;
    std::string ls_colors; // as a user's login sets it
    // The host's programs without vosku and cmd.exe, the rest of every case's PATH.
    fs::path host_bin;
    CaseFile file;
    // Copies of vosku and cmd.exe that user 65534 can reach: the build may lie below a directory
    // only root may enter (a clone in a fresh mktemp directory). Made for the first unprivileged
    // case, removed when the runner ends.
    fs::path reachable_dir;

    ~Runner() {
        std::error_code ec;
        if (!reachable_dir.empty()) fs::remove_all(reachable_dir, ec);
        if (!host_bin.empty()) fs::remove_all(host_bin, ec);
    }

    // The directory holding the reachable copies of both programs, made on first use; empty when
    // they cannot be made.
    const fs::path& reachable_programs() {
        if (!reachable_dir.empty()) return reachable_dir;
        char pattern[] = "/tmp/vcase-programs.XXXXXX";
        // A failure leaves the member empty, so the next unprivileged case tries again.
        if (mkdtemp(pattern) == nullptr) return reachable_dir;
        fs::path made = pattern;
        std::error_code ec;
        // mkdtemp gives mode 0700; others need read and search permission to start a program
        // inside.
        fs::permissions(made, fs::perms(0755), ec);
        // Once `ec` is set the remaining steps are skipped. Each copy keeps its file name, which
        // run_in relies on to find it.
        for (const std::string& from : {vosku, cmd_exe}) {
            fs::path to = made / fs::path(from).filename();
            if (!ec) fs::copy_file(from, to, ec);
            if (!ec) fs::permissions(to, fs::perms(0755), ec);
        }
        if (ec) {
            fs::remove_all(made, ec);
            return reachable_dir;
        }
        // Set only after both copies succeeded, so a directory found here is complete.
        reachable_dir = made;
        return reachable_dir;
    }

    // Runs one case; returns the failure report, empty when it passed.
    std::string run_case(const Case& c) {
        char pattern[] = "/tmp/vcase.XXXXXX";
        if (mkdtemp(pattern) == nullptr) return "  cannot make a temporary directory\n";
        std::error_code ec;
        // Resolves links, so that {TMP} is the real path even where /tmp is a symbolic link.
        fs::path dir = fs::canonical(pattern, ec);
        if (ec) dir = pattern;
        // A sibling of the case directory, such as /tmp/vcase.abc123.runner, so that the files
        // written for diff do not appear in the directory the case can list.
        fs::path work = fs::path(std::string(pattern) + ".runner");
        fs::create_directory(work, ec);
        std::string report = run_in(c, dir, work);
        remove_tree(dir);
        fs::remove_all(work, ec);
        return report;
    }

    std::string run_in(const Case& c, const fs::path& dir, const fs::path& work) {
        Placeholders p{dir.string(),      backslashed(dir.string()),
                       cmd_exe,           backslashed(cmd_exe),
                       host_bin.string(), backslashed(host_bin.string())};
        bool cmd_mode = file.program == "cmd.exe";
        // The name a user's PATH search gives.
        std::vector<std::string> args{cmd_mode ? "cmd.exe" : "vosku"};
        std::vector<std::string> env{"HOME=" + dir.string(),
                                     "PATH=" + cmd_dir + ":" + host_bin.string(), "TERM=dumb"};
        add_login_environment(env, ls_colors);
        // The runner's own switch of the shell's program starts (tests/cases/README.md) reaches
        // every case; a case's env section may still set it.
        if (const char* direct = std::getenv("VOSKU_DIRECT_START"))
            env.push_back(std::string("VOSKU_DIRECT_START=") + direct);
        bool has_input = false;
        std::string input, expected_out, expected_err, expected_after, setup, after;
        int expected_status = 0;
        bool has_after = false, unprivileged = false;
        std::string problems;
        for (const Section& s : effective_sections(file, c)) {
            if (s.kind == "args") {
                for (const std::string& line : lines_of(body_of(s, p, true)))
                    args.push_back(line);
            } else if (s.kind == "env") {
                for (const std::string& line : lines_of(body_of(s, p, true)))
                    apply_env_line(env, line);
            } else if (s.kind == "locale") {
                apply_env_line(env, "LANG=" + s.arg);
            } else if (s.kind == "file") {
                if (!write_file(dir / s.arg, body_of(s, p, true), s.exec))
                    problems += "  cannot create file " + s.arg + "\n";
            } else if (s.kind == "dir") {
                std::error_code ec;
                fs::create_directories(dir / s.arg, ec);
                if (ec) problems += "  cannot create directory " + s.arg + "\n";
            } else if (s.kind == "setup") {
                setup += body_of(s, p, false);
            } else if (s.kind == "stdin") {
                input += body_of(s, p, true);
                has_input = true;
            } else if (s.kind == "stdout") {
                expected_out += body_of(s, p, true);
            } else if (s.kind == "stderr") {
                expected_err += body_of(s, p, true);
            } else if (s.kind == "status") {
                std::string text = body_of(s, p, false);
                char* end = nullptr;
                long value = std::strtol(text.c_str(), &end, 10);
                while (end != nullptr && (*end == '\n' || *end == ' '))
                    ++end;
                if (end == text.c_str() || *end != '\0' || value < 0 || value > 255)
                    problems += "  bad status section: " + text + "\n";
                expected_status = static_cast<int>(value);
            } else if (s.kind == "after") {
                after += body_of(s, p, false);
                has_after = true;
            } else if (s.kind == "after-stdout") {
                expected_after += body_of(s, p, true);
            } else if (s.kind == "unprivileged") {
                unprivileged = true;
            }
        }
        if (std::string missing = missing_locale(env); !missing.empty())
            problems += "  locale " + missing + " is not installed\n";
        if (!problems.empty()) return problems;
        if (!setup.empty()) {
            Outcome o = run("/bin/sh", {"sh", "-c", setup}, dir.string(), env, nullptr);
            if (!o.failure.empty() || o.status != 0)
                return "  setup failed (" +
                       (o.failure.empty() ? "status " + std::to_string(o.status) : o.failure) +
                       "): " + o.err + "\n";
        }
        std::string program = cmd_mode ? cmd_exe : vosku;
        if (unprivileged && geteuid() == 0) {
            const fs::path& reachable = reachable_programs();
            if (reachable.empty()) return "  cannot copy the programs for an unprivileged run\n";
            program = (reachable / fs::path(program).filename()).string();
            const std::string built_path = "PATH=" + cmd_dir;
            for (std::string& e : env)
                if (e.rfind(built_path, 0) == 0)
                    e = "PATH=" + reachable.string() + e.substr(built_path.size());
        }
        Outcome shell =
            run(program, args, dir.string(), env, has_input ? &input : nullptr, unprivileged);
        std::string report;
        if (!shell.failure.empty()) report += "  " + args[0] + " " + shell.failure + "\n";
        // The after script runs first, so that expected texts can name files it waited for.
        if (has_after) {
            Outcome o = run("/bin/sh", {"sh", "-c", after}, dir.string(), env, nullptr);
            if (!o.failure.empty()) report += "  after script " + o.failure + "\n";
            expected_after = substitute_files(expected_after, dir);
            if (o.out != expected_after)
                report += "  after-stdout differs:\n" + diff_texts(expected_after, o.out, work);
            if (!o.err.empty()) report += "  after script wrote to stderr:\n    " + o.err;
        }
        expected_out = substitute_files(expected_out, dir);
        expected_err = substitute_files(expected_err, dir);
        if (shell.out != expected_out)
            report += "  stdout differs:\n" + diff_texts(expected_out, shell.out, work);
        if (shell.err != expected_err)
            report += "  stderr differs:\n" + diff_texts(expected_err, shell.err, work);
        if (shell.status != expected_status)
            report += "  status " + std::to_string(shell.status) + ", expected " +
                      std::to_string(expected_status) + "\n";
        return report;
    }
};

// Checks of the parser and the body conventions; a failing check names itself.
int self_test() {
    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "self-test failed: %s\n", what);
            ++failures;
        }
    };
    std::string error;
    std::vector<Case> cases =
        parse_cases("comment\n### one\n--- args\n-c\n\n--- stdout noeol\na\n"
                    "--- file d/x esc exec\n\\t\\x41\\\\\n### two\n--- stdin\nlast",
                    error)
            .cases;
    check(error.empty(), "a valid file parses");
    check(cases.size() == 2 && cases[0].name == "one" && cases[1].name == "two", "case names");
    Placeholders p{"/tmp/v", "\\tmp\\v", "/b/cmd.exe", "\\b\\cmd.exe", "/h", "\\h"};
    if (cases.size() == 2 && cases[0].sections.size() == 3 && cases[1].sections.size() == 1) {
        const Section& args = cases[0].sections[0];
        check(lines_of(body_of(args, p, true)) == std::vector<std::string>{"-c", ""},
              "args keep an empty line as an empty argument");
        check(body_of(cases[0].sections[1], p, true) == "a", "noeol drops the last line end");
        check(cases[0].sections[2].arg == "d/x" && cases[0].sections[2].exec &&
                  body_of(cases[0].sections[2], p, true) == "\tA\\\n",
              "esc decodes and file takes its path and the exec flag");
        check(body_of(cases[1].sections[0], p, true) == "last", "a last line without end");
    } else {
        check(false, "section counts");
    }
    check(substitute("C:{TMPW}|{TMP}|{CMD}|{CMDW}|{HOSTBIN}|{HOSTBINW}", p) ==
              "C:\\tmp\\v|/tmp/v|/b/cmd.exe|\\b\\cmd.exe|/h|\\h",
          "placeholders");
    check(substitute("<{REPEAT:3:ab}>{REPEAT:0:x}{REPEAT:x:y}{REPEAT:2:}", p) ==
              "<ababab>{REPEAT:x:y}",
          "repetitions, and a malformed one kept as written");
    Section escaped{"stdout", "", false, true, false, "C:\\\\{TMPW}\\e[0m\n", 0};
    check(body_of(escaped, p, true) == "C:\\\\tmp\\v\x1b[0m\n",
          "escapes are decoded before placeholders");

    CaseFile file = parse_cases("header comment\n--- program cmd.exe\n--- default-args\n/C\n"
                                "--- default-env\nA=1\n--- default-file bin/x exec\nx\n"
                                "### own args\n--- args\n-q\n--- env\nB=2\n"
                                "### default args\n--- unprivileged\n",
                                error);
    check(error.empty() && file.program == "cmd.exe" && file.cases.size() == 2,
          "a header names the program and holds defaults");
    if (file.cases.size() == 2) {
        std::vector<Section> own = effective_sections(file, file.cases[0]);
        std::vector<Section> defaults = effective_sections(file, file.cases[1]);
        check(own.size() == 4 && own[0].kind == "env" && own[1].kind == "file" && own[1].exec &&
                  own[2].body == "-q\n" && own[3].body == "B=2\n",
              "own args replace the default ones; default env and files come first");
        check(defaults.size() == 4 && defaults[0].kind == "args" && defaults[0].body == "/C\n" &&
                  defaults[3].kind == "unprivileged",
              "a case without args takes the default ones");
    }
    struct Bad {
        const char* text;
        const char* why;
    } bad[] = {
        {"--- args\n", "a section before any case is refused"},
        {"### x\n--- stdot\n", "an unknown section is refused"},
        {"### x\n--- default-args\n", "a default inside a case is refused"},
        {"--- program bash\n", "an unknown program is refused"},
        {"--- default-file\n", "a default file needs a path"},
        {"### x\n--- stdout exec\n", "exec belongs to files only"},
        {"### x\n--- locale\n", "a locale needs a name"},
    };
    for (const Bad& b : bad) {
        error.clear();
        parse_cases(b.text, error);
        check(!error.empty(), b.why);
    }

    error.clear();
    CaseFile locales =
        parse_cases("--- default-locale C\n### own\n--- locale POSIX\n### default\n", error);
    check(error.empty() && locales.cases.size() == 2, "locale sections parse");
    if (locales.cases.size() == 2) {
        std::vector<Section> own = effective_sections(locales, locales.cases[0]);
        check(own.size() == 2 && own[0].kind == "locale" && own[0].arg == "C" &&
                  own[1].arg == "POSIX",
              "a case's locale comes after the file's default one");
    }
    std::vector<std::string> env;
    add_login_environment(env, "di=01;34");
    apply_env_line(env, "LANG=C");
    apply_env_line(env, "-LS_COLORS");
    check(env == std::vector<std::string>{"LANG=C"}, "env lines replace and remove the login's");
    check(missing_locale({"LANG=C.UTF-8", "LC_ALL=C"}).empty() &&
              missing_locale({"LANG=xx_NONE.UTF-8"}) == "xx_NONE.UTF-8",
          "a locale the machine lacks is named");
    check(ls_colors_of("LS_COLORS='rs=0:di=01;34:*.a'\\''b=1';\nexport LS_COLORS\n") ==
                  "rs=0:di=01;34:*.a'b=1" &&
              !ls_colors_of("LS_COLORS='';\nexport LS_COLORS\n") && !ls_colors_of("x\n"),
          "dircolors output gives its LS_COLORS, quotes undone; no colours give none");

    char pattern[] = "/tmp/vcase-self.XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
        write_file(fs::path(pattern) / "pid", "123\n", false);
        check(substitute_files("is {FILE:pid}.{FILE:none}", pattern) == "is 123.<no file none>",
              "file placeholders take the content without its last line end");
        remove_tree(pattern);
    }
    std::printf("%s\n", failures == 0 ? "self-test passed" : "self-test FAILED");
    return failures == 0 ? 0 : 1;
}

// The LS_COLORS every case starts with, from the dircolors output the build made.
bool read_ls_colors(std::string& value) {
    std::ifstream in(CASE_DIRCOLORS_FILE, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<std::string> colours = ls_colors_of(text.str());
    if (!in || !colours) {
        std::fprintf(stderr, "case_runner: no LS_COLORS in %s\n", CASE_DIRCOLORS_FILE);
        return false;
    }
    value = *colours;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--self-test") == 0) return self_test();
    if (argc < 4) {
        std::fprintf(stderr, "usage: case_runner VOSKU CMD_DIR FILE.case [NAME-SUBSTRING]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    // Files of a case get the same modes whatever the caller's mask: a start-up script that
    // group or others may write is not run.
    umask(022);
    Runner runner;
    std::error_code ec;
    runner.vosku = fs::absolute(argv[1], ec).string();
    runner.cmd_dir = fs::absolute(argv[2], ec).string();
    // The path cmd.exe finds for itself (symbolic links resolved), as START hands it on.
    runner.cmd_exe = fs::weakly_canonical(fs::path(runner.cmd_dir) / "cmd.exe", ec).string();
    runner.host_bin = vosku_test::make_host_programs(vosku_test::system_path());
    if (runner.host_bin.empty()) {
        std::fprintf(stderr, "case_runner: cannot make the directory of the host's programs\n");
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "case_runner: cannot read %s\n", argv[3]);
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!read_ls_colors(runner.ls_colors)) return 2;
    std::string error;
    runner.file = parse_cases(text.str(), error);
    const std::vector<Case>& cases = runner.file.cases;
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[3], error.c_str());
        return 2;
    }
    const char* filter = argc > 4 ? argv[4] : nullptr;
    int failed = 0, ran = 0;
    for (const Case& c : cases) {
        if (filter != nullptr && c.name.find(filter) == std::string::npos) continue;
        ++ran;
        std::string report = runner.run_case(c);
        if (report.empty()) {
            std::printf("ok    %s\n", c.name.c_str());
        } else {
            ++failed;
            std::printf("FAIL  %s (%s:%d)\n%s", c.name.c_str(), argv[3], c.line, report.c_str());
        }
        std::fflush(stdout);
    }
    std::printf("%d of %d cases passed\n", ran - failed, ran);
    return failed == 0 ? 0 : 1;
}
