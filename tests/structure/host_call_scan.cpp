// Scans the shell's folders for direct POSIX file, directory, environment, process and terminal
// calls (and the headers that declare them), which belong in platform/ only.
//
// Usage: host_call_scan ROOT FOLDER...   (exit 1 and one "file:line: ..." per finding)
//        host_call_scan --self-test
//
// A finding is a listed name followed by "(" that is a call: not a member (after "." or "->"),
// not qualified by anything but "std" or the global "::", and not a declaration (after a type
// name, "*" or "&"). Comments, string and character literals are ignored. A function of the shell
// that shares a listed name is called qualified (vosku::remove) and is not taken for the host's.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The names are compared whole and case-sensitively with the words that scan cuts out, so "reopen"
// or "sys_fopen" does not match. A name added here makes a matching unqualified call in every
// scanned folder a finding.
const std::set<std::string>& host_functions() {
    static const std::set<std::string> names = {
        // files
        "open",
        "openat",
        "creat",
        "fopen",
        "freopen",
        "fdopen",
        "fclose",
        "close",
        "read",
        "write",
        "pread",
        "pwrite",
        "lseek",
        "dup",
        "dup2",
        "dup3",
        "pipe",
        "pipe2",
        "unlink",
        "unlinkat",
        "rename",
        "renameat",
        "remove",
        "mkdir",
        "rmdir",
        "stat",
        "lstat",
        "fstat",
        "fstatat",
        "statx",
        "access",
        "faccessat",
        "chmod",
        "fchmod",
        "chown",
        "truncate",
        "ftruncate",
        "realpath",
        "readlink",
        "symlink",
        "link",
        "utime",
        "utimes",
        "utimensat",
        "tmpfile",
        "tmpnam",
        "mkstemp",
        "mkdtemp",
        "fcntl",
        "fsync",
        "mkfifo",
        // directories
        "opendir",
        "fdopendir",
        "readdir",
        "closedir",
        "rewinddir",
        "scandir",
        "chdir",
        "fchdir",
        "getcwd",
        "get_current_dir_name",
        "ftw",
        "nftw",
        "glob",
        // environment
        "getenv",
        "secure_getenv",
        "setenv",
        "unsetenv",
        "putenv",
        "clearenv",
        // processes
        "fork",
        "vfork",
        "execl",
        "execlp",
        "execle",
        "execv",
        "execvp",
        "execvpe",
        "execve",
        "fexecve",
        "posix_spawn",
        "posix_spawnp",
        "popen",
        "pclose",
        "system",
        "wait",
        "waitpid",
        "wait3",
        "wait4",
        "waitid",
        "kill",
        "killpg",
        "signal",
        "sigaction",
        "setpgid",
        "setsid",
        // terminals
        "isatty",
        "ttyname",
        "tcgetattr",
        "tcsetattr",
        "tcgetpgrp",
        "tcsetpgrp",
        "tcflush",
        "tcdrain",
        "cfmakeraw",
        "cfsetispeed",
        "cfsetospeed",
        "ioctl",
        "openpty",
        "forkpty",
    };
    return names;
}

// Each entry must be spelt exactly as it stands between the angle brackets, folder included:
// "sys/stat.h" matches and "stat.h" would not. The standard <filesystem> is listed beside the
// POSIX headers because it offers the same file services.
const std::set<std::string>& host_headers() {
    static const std::set<std::string> names = {
        "unistd.h",    "fcntl.h", "dirent.h", "termios.h", "sys/stat.h", "sys/wait.h",
        "sys/ioctl.h", "spawn.h", "pty.h",    "glob.h",    "ftw.h",      "filesystem",
    };
    return names;
}

// Keywords after which a name is called, not declared.
bool is_statement_keyword(const std::string& word) {
    // A listed name after any other word is read as a declaration, as in "int open(", so these
    // words are the exceptions that keep "return open(" a call.
    static const std::set<std::string> words = {"return",    "else",     "do",  "case", "throw",
                                                "co_return", "co_await", "not", "and",  "or"};
    return words.count(word) != 0;
}

// The text with comments and string/character literals blanked (line ends kept).
std::string strip(const std::string& s) {
    // The result starts as a copy and characters are only overwritten, never removed, so an offset
    // or line number in the stripped text is the same one in the source. The scan relies on this
    // to report the right line.
    std::string out = s;
    std::size_t i = 0, n = s.size();
    // The range is half open, and the bound on n matters: an unterminated literal at the end of
    // the text can ask for blanking past the last character.
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < n) {
        if (s.compare(i, 2, "//") == 0) {
            // The line end itself stays outside the blanked range, and the main loop then steps
            // over it as an ordinary character.
            std::size_t end = s.find('\n', i);
            if (end == std::string::npos) end = n;
            blank(i, end);
            i = end;
        } else if (s.compare(i, 2, "/*") == 0) {
            std::size_t end = s.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (s[i] == 'R' && i + 1 < n && s[i + 1] == '"' &&
                   (i == 0 ||
                    !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
            // A raw string ends only at its own delimiter, so that is read first: for R"x(a)b)x"
            // the text between the quote and the parenthesis is "x", the closing sequence becomes
            // )x" and the earlier ")" is passed over. Backslashes have no meaning here, which is
            // why the ordinary literal branch cannot handle it.
            std::size_t paren = s.find('(', i + 2);
            if (paren == std::string::npos) break;
            std::string close = ")" + s.substr(i + 2, paren - i - 2) + "\"";
            std::size_t end = s.find(close, paren);
            end = end == std::string::npos ? n : end + close.size();
            blank(i, end);
            i = end;
        } else if (s[i] == '"' || s[i] == '\'') {
            // A digit separator (1'000) is no literal.
            if (s[i] == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(s[i - 1])) &&
                i + 1 < n && std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
                ++i;
                continue;
            }
            char quote = s[i];
            std::size_t k = i + 1;
            // A backslash moves two characters on, so an escaped quote does not end the literal.
            // Stopping at a line end keeps a stray quote, such as an apostrophe in an #error line,
            // from swallowing the lines after it.
            while (k < n && s[k] != quote && s[k] != '\n')
                k += s[k] == '\\' ? 2 : 1;
            blank(i, k + 1);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// The cast is needed because std::isalnum is undefined for negative values, which a plain char
// holds for non-ASCII bytes on many platforms.
bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The line counts from 1, and the text completes the "file:line: " prefix that main prints.
struct Finding {
    int line;
    std::string what;
};

// True when the call's arguments (from the "(" at `open`) hold a comma at the top level.
bool has_top_level_comma(const std::string& code, std::size_t open) {
    // The opening parenthesis itself raises the depth to 1, so only commas at depth 1 separate
    // this call's own arguments. In "(v.begin(), v.end(), 0)" the depth goes 1, 2, 1 and the first
    // comma gives true; in "(f(a, b))" the comma lies at depth 2 and the last parenthesis brings
    // the depth to 0, giving false.
    int depth = 0;
    for (std::size_t k = open; k < code.size(); ++k) {
        char c = code[k];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) return false;
        }
        if (c == ',' && depth == 1) return true;
    }
    return false;
}

std::vector<Finding> scan(const std::string& source) {
    std::vector<Finding> findings;
    std::string code = strip(source);
    // Holds the offset at which each line begins, in ascending order as the binary search in
    // line_of needs. The first line begins at 0 even in an empty text.
    std::vector<std::size_t> line_starts{0};
    for (std::size_t k = 0; k < code.size(); ++k)
        if (code[k] == '\n') line_starts.push_back(k + 1);
    auto line_of = [&](std::size_t at) {
        return static_cast<int>(std::upper_bound(line_starts.begin(), line_starts.end(), at) -
                                line_starts.begin());
    };
    // Includes of host headers.
    std::istringstream lines(code);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::size_t hash = line.find_first_not_of(" \t");
        // An indented directive still counts, since only the first character that is not a space
        // or tab has to be "#".
        if (hash == std::string::npos || line[hash] != '#') continue;
        std::size_t inc = line.find("include", hash);
        if (inc == std::string::npos) continue;
        // Working on the stripped text means an include that is commented out is gone, and a
        // quoted include has lost its name and has no angle brackets to find.
        std::size_t lt = line.find('<', inc), gt = line.find('>', inc);
        if (lt == std::string::npos || gt == std::string::npos || gt < lt) continue;
        std::string header = line.substr(lt + 1, gt - lt - 1);
        // Header findings are all added before the first call finding, so the result is not in
        // line order when a file has both.
        if (host_headers().count(header)) findings.push_back({number, "includes <" + header + ">"});
    }
    // Calls.
    for (std::size_t i = 0; i < code.size();) {
        if (!ident_char(code[i]) || (i > 0 && ident_char(code[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < code.size() && ident_char(code[end]))
            ++end;
        // The whole identifier is taken at once, so a listed name inside a longer one is never
        // looked up by itself.
        std::string word = code.substr(i, end - i);
        std::size_t after = end;
        // Line ends are skipped too, and a blanked comment is now spaces, so a name and its
        // parenthesis are still joined when either stands between them.
        while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after])))
            ++after;
        bool called = after < code.size() && code[after] == '(';
        if (!called || !host_functions().count(word) ||
            std::isdigit(static_cast<unsigned char>(word[0]))) {
            i = end;
            continue;
        }
        // What stands before the name.
        std::size_t before = i;
        // This also crosses line ends, which is how "return" on one line and "fork()" on the next
        // are seen together.
        while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1])))
            --before;
        // A name is taken for a call until something before it says otherwise; after ";", "{",
        // "(", "=" or "!" nothing below clears the flag.
        bool flagged = true;
        if (before >= 1 && code[before - 1] == '.') flagged = false;
        if (before >= 2 && code[before - 1] == '>' && code[before - 2] == '-') flagged = false;
        if (before >= 2 && code[before - 1] == ':' && code[before - 2] == ':') {
            // Steps back over the "::" and reads the identifier before it. "vosku::remove(" yields
            // "vosku" and is cleared, "std::system(" yields "std" and stays, and in "; ::chdir("
            // the qualifier is empty and the finding stays.
            std::size_t q = before - 2;
            while (q > 0 && std::isspace(static_cast<unsigned char>(code[q - 1])))
                --q;
            std::size_t qs = q;
            while (qs > 0 && ident_char(code[qs - 1]))
                --qs;
            std::string qualifier = code.substr(qs, q - qs);
            flagged = qualifier.empty() || qualifier == "std";
        } else if (flagged && before >= 1) {
            char c = code[before - 1];
            if (ident_char(c)) {
                std::size_t ps = before;
                while (ps > 0 && ident_char(code[ps - 1]))
                    --ps;
                // "return open(" stays a finding because of the keyword, while in "int open(" the
                // word before is taken for a return type and the name for a declaration.
                flagged = is_statement_keyword(code.substr(ps, before - ps));
            } else if (c == '*' || c == '~') {
                flagged = false; // int* read(...) or a destructor
            } else if (c == '&') {
                // In "d && waitpid(" the character before is also "&", so the call is kept; "int&
                // stat(" has only one and is cleared as a function returning a reference.
                flagged = before >= 2 && code[before - 2] == '&'; // "&&" is a condition
            } else if (c == '>') {
                // The character before ">" tells a comparison from a template's end: "y > popen("
                // has a space there and is kept, while "vector<int> read(" has a letter and is
                // cleared as a declaration.
                flagged = before >= 2 && (code[before - 2] == '>' || code[before - 2] == '-' ||
                                          code[before - 2] == '=' || code[before - 2] == ' ');
            }
        }
        // remove(first, last, value) is the algorithm; remove(path) the file service.
        if (flagged && word == "remove" && has_top_level_comma(code, after)) flagged = false;
        // The reported line is that of the name, even when its parenthesis stands on a later one.
        if (flagged) findings.push_back({line_of(i), "calls " + word + "()"});
        // Continuing right after the name, not after its arguments, lets calls nested in the
        // arguments be found as well: open(getenv("X")) gives two findings.
        i = end;
    }
    return findings;
}

// Runs scan on small sources and compares only the number of findings, not their lines or texts. A
// change to the rules in scan should bring a case for both the flagged and the cleared form.
int self_test() {
    struct Case {
        const char* source;
        int expected; // findings
    } cases[] = {
        {"int f() { return open(\"x\", 0); }", 1},
        {"void g() { if (isatty(0) && getenv(\"X\")) {} }", 2},
        {"void g() { std::system(\"ls\"); ::chdir(\"/\"); }", 2},
        {"void g() { fetch_line(b, 1, f); sys_fopen(p, m); s.open(); p->close(); }", 0},
        {"struct S { int read(char* p); void write(); ~S(); }; int S::read(char*) { return 0; }",
         0},
        {"// open(x) in a comment\n/* getenv(\"A\") */ const char* s = \"fork()\";", 0},
        {"auto s = R\"(kill(1))\"; char c = '('; int n = 1'000; int m = stat(p, &b);", 1},
        {"v.erase(std::remove(v.begin(), v.end(), 0), v.end()); std::remove(path);", 1},
        {"#include <unistd.h>\n#include <cstdio>\n#include \"platform/files.h\"\n", 1},
        {"int x = a * b; bool c = d && waitpid(p, 0, 0); x = y > 0 ? 1 : popen(c, m) != 0;", 2},
        {"if (!ok) return\n  fork();", 1},
    };
    // Failures are counted instead of ending the run, so one broken rule shows its effect on all
    // cases.
    int failures = 0;
    for (const Case& c : cases) {
        std::vector<Finding> found = scan(c.source);
        if (static_cast<int>(found.size()) != c.expected) {
            std::printf("self-test: %zu findings, expected %d, in: %s\n", found.size(), c.expected,
                        c.source);
            for (const Finding& f : found)
                std::printf("    line %d: %s\n", f.line, f.what.c_str());
            ++failures;
        }
    }
    std::printf("%s\n", failures == 0 ? "self-test passed" : "self-test FAILED");
    return failures == 0 ? 0 : 1;
}

} // namespace

// Exits with 0 when nothing is found, 1 for findings or a failed self-test and 2 for wrong usage,
// so a caller can tell a broken command line from a real finding.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--self-test") == 0) return self_test();
    if (argc < 3) {
        std::fprintf(stderr, "usage: host_call_scan ROOT FOLDER...\n");
        return 2;
    }
    fs::path root = argv[1];
    std::vector<fs::path> files;
    for (int a = 2; a < argc; ++a) {
        fs::path folder = root / argv[a];
        // With an error code, the folder test reports a missing path as false instead of throwing,
        // and the loop goes on to the next folder.
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() &&
                (ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".cc"))
                files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order, so sorting keeps the output the same from run to
    // run.
    std::sort(files.begin(), files.end());
    int total = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const Finding& f : scan(text.str())) {
            std::printf("%s:%d: %s; host services belong in platform/\n",
                        fs::relative(file, root).string().c_str(), f.line, f.what.c_str());
            ++total;
        }
    }
    if (total == 0) std::printf("no direct host calls in %zu files\n", files.size());
    return total == 0 ? 0 : 1;
}
