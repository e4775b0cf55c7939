// cmd.exe run as a program: separators, pipelines, redirections, program lookup, argument
// conversion, batch files, internal commands and bad input, each in a fresh directory.
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The path is relative to the test directory. The content is written as a C string, so it cannot
// hold a zero byte.
struct File {
    const char* path;
    const char* content;
    bool executable = false;
};

// A status of -1 means that the shell running the command did not exit normally.
struct Result {
    std::string out, err;
    int status = -1;
};

// A file that does not exist reads as empty text; the loops waiting for background programs rely
// on this.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string sh_quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// A temporary directory with bin/args (prints each argument in brackets) on PATH.
class CmdDir {
public:
    CmdDir() {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/vcmd.XXXXXX";
        root_ = mkdtemp(tmpl);
        // Without arguments the script prints just the line end. The brackets show where each
        // argument starts and ends, so an empty one appears as [].
        write({"bin/args", "#!/bin/sh\nfor a; do printf '[%s]' \"$a\"; done; echo\n", true});
    }
    ~CmdDir() { fs::remove_all(root_); }

    void write(const File& f) {
        fs::path p = root_ / f.path;
        fs::create_directories(p.parent_path());
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its permissions change or a command runs it.
        std::ofstream(p, std::ios::binary) << f.content;
        if (f.executable) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
    }

    // Runs cmd.exe /C line in the directory; `env` is prepended as NAME=value words, `runner`
    // (a command that runs its arguments) before cmd.exe.
    Result run(const std::string& line, const std::string& env = "",
               const std::string& runner = "") const {
        // Settings from the tester's own environment are removed or fixed first, so results do not
        // depend on it. `env` follows the fixed assignments and therefore overrides them, as the
        // cases that set VOSKU_CODEPAGES need. It is not quoted, so a value with blanks would
        // split into several words. Standard input is empty, which keeps a command that reads it
        // from waiting.
        std::string command = "cd " + sh_quote(root_.string()) +
                              " && /usr/bin/env -u CMD_NOARGCONV " +
                              "-u VOSKU_TERMINAL -u VOSKU_CODEPAGE -u VOSKU_DRIVES LANG=C LC_ALL=C "
                              "VOSKU_CODEPAGES=850,437 " +
                              "PATH=" + sh_quote((root_ / "bin").string() + ":/usr/bin:/bin") +
                              " " + env + " " + runner + " " + VOSKU_TEST_CMD_EXE + " /C " +
                              sh_quote(line) + " >.out 2>.err </dev/null";
        // std::system returns a wait status, which has to be decoded before it can be compared
        // with an exit code.
        int raw = std::system(command.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_file(root_ / ".out");
        r.err = read_file(root_ / ".err");
        // Both files lie in the directory under test, so they are removed before the next run.
        // While a command runs, their leading dot keeps them out of wildcard matches such as *.*.
        fs::remove(root_ / ".out");
        fs::remove(root_ / ".err");
        return r;
    }

    const fs::path& root() const { return root_; }
    // The directory in OS/2 form: C:\tmp\vcmd.xxxxxx
    std::string os2() const {
        // /tmp/vcmd.abc becomes C:\tmp\vcmd.abc; the root path is absolute, so the drive can
        // simply go in front.
        std::string s = "C:" + root_.string();
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }

private:
    fs::path root_;
};

// The defaults describe a quiet success: nothing on standard error, status 0, no files and no
// extra environment. A row only spells out what differs.
struct Case {
    const char* line;
    const char* out;
    const char* err = "";
    int status = 0;
    std::vector<File> files = {};
    const char* env = "";
};

void run_table(const std::vector<Case>& cases) {
    // Every row gets its own directory, so files left by one case cannot affect another.
    for (const Case& c : cases) {
        CmdDir dir;
        for (const File& f : c.files)
            dir.write(f);
        Result r = dir.run(c.line, c.env);
        EXPECT_EQ(r.out, c.out) << c.line;
        EXPECT_EQ(r.err, c.err) << c.line;
        EXPECT_EQ(r.status, c.status) << c.line;
    }
}

// The message contains the command's name, so this constant fits only cases that run "nosuch".
const char* const not_found_args =
    "SYS1041: The name nosuch is not recognized as an internal or external command, operable "
    "program or batch file.\n";
const char* const syntax = "SYS1003: The syntax of the command is incorrect.\n";
const char* const bad_path = "The system cannot find the path specified.\n";

// The status is that of the last command that ran: "false && echo no" keeps the 1 of false, and a
// pipeline takes the status of its last command. A program ended by a signal gives 128 plus the
// signal number, 143 for TERM. && and || are taken from left to right, so after the skipped echo
// in "false && echo no || echo rescued" the failure still triggers the last command.
TEST(CmdExe, SeparatorsPipelinesAndStatus) {
    run_table({
        {"echo a & echo b", "a\nb\n"},
        {"echo a&echo b", "a\nb\n"},
        {"true && echo yes", "yes\n"},
        {"false && echo no", "", "", 1},
        {"false || echo yes", "yes\n"},
        {"true || echo no", ""},
        {"false && echo no || echo rescued", "rescued\n"},
        {"false & echo x", "x\n"},
        {"echo one two | tr a-z A-Z | rev", "OWT ENO\n"},
        {"echo a | sh -c \"cat; exit 3\"", "a\n", "", 3},
        {"sh -c \"exit 5\"", "", "", 5},
        {"echo | sh -c \"kill -TERM $$\"", "", "", 128 + 15},
        // A program ended by Ctrl-C ends the line, as the interrupt would have.
        {"sh -c \"kill -INT $$\" & echo not run", "", "", 128 + 2},
        {"nosuch x", "", not_found_args, 1},
        {"args", "\n"},
        {"prog &", "ran\n", "", 0, {{"bin/prog", "#!/bin/sh\necho ran\n", true}}},
    });
}

// Redirections take effect from left to right: in "1>out 2>&1" the second copies a stream that
// already goes to the file. A target that cannot be opened fails only its own command, so the
// statement after "&" still runs and sets the status. A missing target is a syntax error, and
// nothing runs.
TEST(CmdExe, Redirections) {
    run_table({
        {"echo hi>x & type x", "hi\n"},
        {"echo hi > x & echo more >>x & type x", "hi\nmore\n"},
        {"echo hi 1>x & echo more 1>>x & type x", "hi\nmore\n"},
        {"cat <in", "data\n", "", 0, {{"in", "data\n"}}},
        {"cat < in | tr a-z A-Z", "DATA\n", "", 0, {{"in", "data\n"}}},
        {"sh -c \"echo e >&2\" 2>e & type e", "e\n"},
        {"sh -c \"echo e >&2\" 2>>e & sh -c \"echo f >&2\" 2>>e & type e", "e\nf\n"},
        {"sh -c \"echo out; echo err >&2\" 2>&1 | tr a-z A-Z", "OUT\nERR\n"},
        {"echo to-err 1>&2", "", "to-err\n"},
        {"sh -c \"echo o; echo e >&2\" >&both & type both", "o\ne\n"},
        {"sh -c \"echo o; echo e >&2\" 2>&both & type both", "o\ne\n"},
        {"sh -c \"echo o; echo e >&2\" 1>out 2>&1 & type out", "o\ne\n"},
        {"echo quiet >nul", ""},
        {"echo a > \"x y\" & type \"x y\"", "a\n"},
        {"echo a >", "", syntax, 1},
        {"echo a > nodir\\x & echo not run", "not run\n", bad_path, 0},
        {"echo a > nodir\\x", "", bad_path, 1},
        {"cat <missing", "", bad_path, 1},
    });
}

// A program gets its words with the quotes removed, whereas echo writes the text with its quotes.
// In code page 932, 0x81 is a lead byte, so the "|" after it belongs to the character, and in
// ^\x81^ the final caret is a second byte and is printed. In 850 the same 0x81 stands alone, so
// "|" starts a pipeline.
TEST(CmdExe, QuotesCaretsAndWords) {
    run_table({
        {"args a \"b c\" d", "[a][b c][d]\n"},
        {"args x\"a b\"y \"\" \"q\"\"q\"", "[xa by][][q\"q]\n"},
        {"args ^<a^> ^& ^| ^^", "[<a>][&][|][^]\n"},
        {"echo ^<^>^&^|^^", "<>&|^\n"},
        {"echo \"a > b\" & echo c", "\"a > b\"\nc\n"},
        {"echo \"unbalanced & x", "\"unbalanced & x\n"},
        {"echo a^", "a\n"},
        {"& x", "", syntax, 1},
        {"a &&", "", syntax, 1},
        {"echo a | | b", "", syntax, 1},
        // In a double-byte code page the second byte of a character is never a separator.
        {"echo \x81|b ^\x81^", "\x81|b \x81^\n", "", 0, {}, "VOSKU_CODEPAGES=932,437"},
        {"echo \x81|cat", "\x81\n", "", 0, {}, "VOSKU_CODEPAGES=850,437"},
    });
}

TEST(CmdExe, ProgramLookup) {
    // The script is in bin and the tool directly in the test directory, which is not on PATH, so
    // the "tool" rows show that the current directory is searched as well.
    const File hello = {"bin/hello.cmd", "@echo hello %1\n"};
    const File tool = {"tool", "#!/bin/sh\necho tool here\n", true};
    // Names match in any letter case, and a typed .exe may be missing from the real name, so ARGS
    // and args.exe both find bin/args. A file without execute permission counts as not found. An
    // executable text without a "#!" line is run by sh.
    run_table({
        {"ARGS z", "[z]\n"},
        {"args.exe q", "[q]\n"},
        {"hello x", "hello x\n", "", 0, {hello}},
        {"Hello.CMD y", "hello y\n", "", 0, {hello}},
        {"tool", "tool here\n", "", 0, {tool}},
        {"TOOL", "tool here\n", "", 0, {tool}},
        {".\\tool", "tool here\n", "", 0, {tool}},
        {"sub\\tool", "deep\n", "", 0, {{"sub/tool", "#!/bin/sh\necho deep\n", true}}},
        {"nosuch", "", not_found_args, 1},
        {"plain",
         "",
         "SYS1041: The name plain is not recognized as an internal or external "
         "command, operable program or batch file.\n",
         1,
         {{"bin/plain", "not executable\n"}}},
        {"noshebang", "from sh\n", "", 0, {{"bin/noshebang", "echo from sh\n", true}}},
    });
}

// A word with backslashes is changed only if it leads somewhere: src\new.c is converted because
// the directory src exists, even though the file does not, while nodir\x stays as typed. That
// keeps arguments such as a\.b intact. CMD_NOARGCONV switches the conversion off, drive letters
// included.
TEST(CmdExe, ArgumentConversion) {
    run_table({
        {"args ..\\.. a\\.b C:\\tmp C:/tmp", "[../..][a\\.b][/tmp][/tmp]\n"},
        {"args src\\main.c src\\new.c nodir\\x",
         "[src/main.c][src/new.c][nodir\\x]\n",
         "",
         0,
         {{"src/main.c", ""}}},
        {"args \\tmp \\no\\such", "[/tmp][\\no\\such]\n"},
        {"args ..\\.. C:\\tmp", "[..\\..][C:\\tmp]\n", "", 0, {}, "CMD_NOARGCONV=1"},
        {"args \"C:\\tmp\"", "[/tmp]\n"},
    });
}

TEST(CmdExe, WildcardWordsBecomeTheNamesTheyMatchForPrograms) {
    // A.C checks that letter case is ignored, .hid.c that a leading dot has to be asked for, and
    // noext that *.* needs a real dot in the name.
    const std::vector<File> tree = {{"b.c", ""},     {"A.C", ""},     {"x.txt", ""}, {".hid.c", ""},
                                    {"src/m.c", ""}, {"src/n.h", ""}, {"noext", ""}};
    // Matches are put in place of the word in sorted order. A pattern that matches nothing, such
    // as *.zz, is passed on unchanged.
    run_table({
        {"args *.c", "[A.C][b.c]\n", "", 0, tree},
        {"args ?.txt *.zz", "[x.txt][*.zz]\n", "", 0, tree},
        {"args src\\*.c src/*.h", "[src/m.c][src/n.h]\n", "", 0, tree},
        {"args .*.c", "[.hid.c]\n", "", 0, tree},
        {"args *.*", "[A.C][b.c][x.txt]\n", "", 0, tree},
        // Quoted or escaped wildcards, and wildcards in a directory part, stay as typed.
        {"args \"*.c\" a\"*\".c ^*.c *\\m.c", "[*.c][a*.c][*.c][*\\m.c]\n", "", 0, tree},
        {"args *.c", "[*.c]\n", "", 0, tree, "CMD_NOARGCONV=1"},
        // Internal commands and batch files see the word itself.
        {"echo *.c & b *.c", "*.c\n[*.c]\n", "", 0, {{"b.cmd", "@args %1\n"}}},
    });
}

TEST(CmdExe, BatchFiles) {
    run_table({
        {"b one \"two three\" four",
         "b one \"two three\"\none \"two three\" four\n",
         "",
         0,
         {{"b.cmd", "@echo off\necho %0 %1 %2\r\n@echo %*\n"}}},
        {"b", "100%\n", "", 0, {{"b.cmd", "@echo 100%%\n"}}},
        {"b", "[val][x]\n", "", 0, {{"b.cmd", "@args %var% %UNSET_THING%x\n"}}, "VAR=val"},
        {"b & echo after", "one\nafter\n", "", 0, {{"b.cmd", "@echo one\n@exit 4\necho two\n"}}},
        {"b", "one\n", "", 4, {{"b.cmd", "@echo one\n@exit 4\necho two\n"}}},
        {"b", "kept\n", "", 0, {{"b.cmd", "@rem a comment > x\n@REM\n@echo kept\n"}}},
        {"b x", "inner x\n", "", 0, {{"b.cmd", "@c %1\n"}, {"c.cmd", "@echo inner %1\n"}}},
        {"b", "", "Batch files are nested too deeply.\n", 1, {{"b.cmd", "@call b\n"}}},
        // Arguments doubled on every call: the line outgrows its limit before the nesting does.
        {"b ab", "", "The command line is too long.\n", 1, {{"b.cmd", "@b %1%1\n"}}},
        {"r a",
         "rexx says a\n",
         "",
         0,
         {{"r.cmd", "/* a REXX batch file */\nparse arg x\nsay 'rexx says' x\n"}}},
    });
}

TEST(CmdExe, InternalCommands) {
    struct utsname u;
    uname(&u);
    // Built at run time because system name and release depend on the host. The table only keeps a
    // pointer to this text, so the string has to outlive the run_table call.
    std::string ver = std::string("\nThe Operating System/2 Version is 2.45 (host: ") + u.sysname +
                      " " + u.release + ")\n";
    // SET stores names in upper case, so "set foo=x" is seen as $FOO, and an empty value removes
    // the variable. The blank before "&" is not part of the value. CHCP accepts only the prepared
    // code pages, 850 and 437 here, so 932 is refused. EXIT outside a batch file ends the whole
    // line. DIR leaves out names with a leading dot unless /a is given.
    run_table({
        {"echo", "ECHO is on.\n"},
        {"echo.", "\n"},
        {"ECHO   two  blanks", "  two  blanks\n"},
        {"cls", "\x1b[2J\x1b[H"},
        {"exit 7", "", "", 7},
        {"echo a & exit 2 & echo b", "a\n", "", 2},
        {"mode co100,40", ""},
        {"rem nothing > x & echo no & type x", ""},
        {"set FOO=bar baz & set FOO", "FOO=bar baz\n"},
        {"set foo=x & sh -c \"echo $FOO\"", "x\n"},
        {"set FOO= & set FOO",
         "",
         "The environment variable FOO is not defined.\n",
         1,
         {},
         "FOO=old"},
        {"set NOPE_X", "", "The environment variable NOPE_X is not defined.\n", 1},
        {"chcp", "Active code page: 850\nPrepared system code pages: 850 437\n"},
        {"chcp 437 && chcp", "Active code page: 437\nPrepared system code pages: 850 437\n"},
        {"chcp 932", "", "The code page specified is not valid.\n", 1},
        {"type a b", "one\ntwo\n", "", 0, {{"a", "one\n"}, {"b", "two\n"}}},
        {"type nosuch", "", "SYS0002: The system cannot find the file specified: nosuch\n", 1},
        {"ver", ver.c_str()},
        {"dir /b d", "a.txt\nsub\n", "", 0, {{"d/a.txt", "abc"}, {"d/sub/x", ""}, {"d/.hid", ""}}},
        {"dir /b /a d", ".hid\na.txt\n", "", 0, {{"d/a.txt", "abc"}, {"d/.hid", ""}}},
        {"dir nomatch*", "", "SYS0002: The system cannot find the file specified.\n", 1},
        {"dir nodir\\*", "", bad_path, 1},
        {"cd nosuch", "", bad_path, 1},
    });
}

TEST(CmdExe, DirectoryCommands) {
    CmdDir dir;
    dir.write({"d/a.txt", "abc"});
    dir.write({"d/sub/x", ""});
    dir.write({"d/b.log", "12345"});

    // Each run starts a new cmd.exe in the test directory, so a CD lasts only for its own line.
    Result r = dir.run("cd d & cd");
    EXPECT_EQ(r.out, dir.os2() + "\\d\n");

    // "cd.." has to work without a blank. It goes up from d\sub, which leaves d.
    r = dir.run("cd d\\sub && cd.. && cd");
    EXPECT_EQ(r.out, dir.os2() + "\\d\n");

    r = dir.run("dir d\\*.txt");
    EXPECT_EQ(r.status, 0);
    // The stamp "mm-dd-yy  hh:mm" with digits where the date and time go.
    std::string masked = r.out;
    std::string header = "\n Directory of " + dir.os2() + "\\d\n\n";
    // The stamp is 8 + 2 + 5 = 15 characters long, and only its digits are masked, so its
    // separators are still compared. The bound on masked.size() lets a short output fail the
    // comparison below instead of being read past its end.
    for (std::size_t i = header.size(); i < masked.size() && i < header.size() + 15; ++i)
        if (masked[i] >= '0' && masked[i] <= '9') masked[i] = '9';
    EXPECT_EQ(masked, header + "99-99-99  99:99           3  a.txt\n1 file(s) 3 bytes used\n");

    r = dir.run("dir d");
    EXPECT_NE(r.out.find("<DIR>  sub\n"), std::string::npos) << r.out;
    // The five entries are ".", "..", a.txt, b.log and sub; only the two files add bytes, 3 + 5 =
    // 8.
    EXPECT_NE(r.out.find("5 file(s) 8 bytes used\n"), std::string::npos) << r.out; // . .. 3

    r = dir.run("dir /w d");
    // Every name but the last on the row is padded to nine characters: "[.]" gets six blanks,
    // "a.txt" four.
    EXPECT_EQ(r.out,
              "\n Directory of " + dir.os2() +
                  "\\d\n\n[.]      [..]     a.txt    b.log    [sub]\n5 file(s) 8 bytes used\n");

    r = dir.run("cd \\ & dir");
    // rfind with position 0 can only match at the very start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind("\n Directory of C:\\\n\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("<DIR>  tmp\n"), std::string::npos);
    EXPECT_EQ(r.out.find("  ..\n"), std::string::npos); // no ".." at a drive root
}

TEST(CmdExe, UnreadableEntriesAreDeniedNotMissing) {
    // Root reads everything: the commands then run as the unprivileged user 65534.
    std::string runner;
    if (geteuid() == 0) {
        // Asks only whether the tool can be run, so a machine without it skips the test instead of
        // failing it.
        if (std::system("/usr/bin/setpriv --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no setpriv";
        runner = "/usr/bin/setpriv --reuid 65534 --regid 65534 --clear-groups";
    }
    CmdDir dir;
    dir.write({"locked/f", "x"});
    dir.write({"secret", "x"});
    dir.write({"open/g", "y"});
    // mkdtemp creates the directory for its owner alone, so without this the unprivileged user
    // could not even enter it and every case would fail for the wrong reason.
    fs::permissions(dir.root(), fs::perms::all);
    fs::permissions(dir.root() / "open", fs::perms::all);
    fs::permissions(dir.root() / "secret", fs::perms::none);
    fs::permissions(dir.root() / "locked", fs::perms::none);
    struct Expect {
        const char* line;
        const char* err;
    };
    // The messages tell three situations apart. An entry that exists but cannot be read is denied,
    // a directory given to TYPE is denied too, and a missing name in a readable directory is not
    // found. CD reports a path below a locked directory as a path it cannot find.
    for (const Expect& e : {
             Expect{"dir locked", "SYS0005: Access is denied.\n"},
             Expect{"type secret", "SYS0005: Access is denied: secret\n"},
             Expect{"type open", "SYS0005: Access is denied: open\n"},
             Expect{"type open\\nosuch", "SYS0002: The system cannot find the file specified: "
                                         "open\\nosuch\n"},
             Expect{"cd locked\\deeper", bad_path},
         }) {
        Result r = dir.run(e.line, "", runner);
        EXPECT_EQ(r.err, e.err) << e.line;
        EXPECT_EQ(r.status, 1) << e.line;
    }
    // An ordinary user needs access to the directory again, or the destructor could not delete the
    // file inside it. "secret" needs no such step, because deleting a file depends on the
    // permissions of its directory.
    fs::permissions(dir.root() / "locked", fs::perms::owner_all);
}

TEST(CmdExe, EnvironmentInOs2FormInsideAndHostFormForPrograms) {
    CmdDir dir;
    // SET shows PATH with drive letters, backslashes and semicolons, while the program started
    // from the same line sees slashes and colons. The order of the entries is the same in both.
    Result r = dir.run("set | grep \"^PATH=\" & sh -c \"echo $PATH\"");
    EXPECT_EQ(r.out, "PATH=" + dir.os2() + "\\bin;C:\\usr\\bin;C:\\bin\n" + dir.root().string() +
                         "/bin:/usr/bin:/bin\n");
    // The new value is given in OS/2 form and has to reach the program converted. It also has to
    // be used for lookup straight away, within the same line.
    r = dir.run("set PATH=C:\\usr\\bin & sh -c \"echo $PATH\" & args");
    EXPECT_EQ(r.out, "/usr/bin\n");
    EXPECT_EQ(r.status, 1); // args is no longer on PATH
}

TEST(CmdExe, StartAndDetach) {
    CmdDir dir;
    // The started program waits for "go", which the statement after START creates: START
    // must not wait for it.
    Result r = dir.run("start sh -c \"i=0; while [ ! -f go ] && [ $i -lt 200 ]; do sleep 0.05; "
                       "i=$((i+1)); done; [ -f go ] && echo ok > seen\" & echo > go");
    EXPECT_EQ(r.status, 0);
    // The output comes from a program that outlives cmd.exe, so the test polls for up to 200 * 25
    // ms = 5 s. Had START waited, the program would have given up after its own 200 * 0.05 s = 10
    // s without "go" and never written "seen".
    for (int i = 0; i < 200 && read_file(dir.root() / "seen").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(read_file(dir.root() / "seen"), "ok\n");

    r = dir.run("detach sh -c \"echo $$ > pid\"");
    const std::string said = "The Process Identification Number is ";
    ASSERT_EQ(r.out.rfind(said, 0), 0u) << r.out;
    std::string pid = r.out.substr(said.size());
    // The length is checked first, because substr throws when its start lies past the end of the
    // string. The last two characters, a full stop and the line end, are cut off next, so that
    // only the number is left.
    ASSERT_TRUE(pid.size() > 2 && pid.substr(pid.size() - 2) == ".\n") << r.out;
    pid.resize(pid.size() - 2);
    ASSERT_EQ(pid.find_first_not_of("0123456789"), std::string::npos) << r.out;
    for (int i = 0; i < 200 && read_file(dir.root() / "pid").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // $$ is the shell's own process number, so the number reported has to be that of the started
    // program and not of some process in between.
    EXPECT_EQ(read_file(dir.root() / "pid"), pid + "\n");

    // With VOSKU_TERMINAL the command opens in a new window of that terminal program.
    dir.write({"bin/faketerm", "#!/bin/sh\nprintf '[%s]' \"$@\" > term.log\n", true});
    // /F and the quoted title are meant for START and must not reach the terminal. The terminal
    // gets -e, then cmd.exe with /C and the command as one argument, its quotes still in place.
    r = dir.run("start /F \"title\" echo \"a b\"", "VOSKU_TERMINAL=faketerm");
    EXPECT_EQ(r.status, 0) << r.err;
    for (int i = 0; i < 200 && read_file(dir.root() / "term.log").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The path is compared in canonical form, with symbolic links resolved, since the configured
    // path may be spelled differently.
    EXPECT_EQ(read_file(dir.root() / "term.log"),
              "[-e][" + fs::canonical(VOSKU_TEST_CMD_EXE).string() + "][/C][echo \"a b\"]");

    // A redirection of DETACH is the program's; the process number still reaches the user.
    r = dir.run("detach sh -c \"echo from-program\" > prog.out");
    EXPECT_EQ(r.out.rfind(said, 0), 0u) << r.out;
    for (int i = 0; i < 200 && read_file(dir.root() / "prog.out").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(read_file(dir.root() / "prog.out"), "from-program\n");

    // A program that cannot be found is reported in the foreground, with the usual message and
    // status 1, and no process number is claimed for it.
    r = dir.run("detach nosuch");
    EXPECT_EQ(r.err, not_found_args);
    EXPECT_EQ(r.status, 1);
}

TEST(CmdExe, LongAndBinaryLines) {
    CmdDir dir;
    // std::system hands the whole command to sh as a single argument, and Linux limits one
    // argument to 128 KiB. 100000 characters plus the surrounding command stay below that, so the
    // line does reach cmd.exe; a much longer one would fail earlier.
    std::string word(100000, 'a');
    Result r = dir.run("echo " + word);
    // Compared inside EXPECT_TRUE so that a failure prints the size and not 100000 characters.
    EXPECT_TRUE(r.out == word + "\n") << r.out.size();
    std::string half(50000, 'b');
    // The quote before the second half is never closed; it ends with the line and is not passed to
    // the program.
    r = dir.run("args " + half + " \"" + half);
    EXPECT_TRUE(r.out == "[" + half + "][" + half + "]\n") << r.out.size() << r.err;
    r = dir.run("echo \x01\x02\xfe\xff");
    EXPECT_EQ(r.out, "\x01\x02\xfe\xff\n");
}

TEST(CmdExe, UsageWithoutSlashC) {
    CmdDir dir;
    // Started directly, since CmdDir::run puts /C on every command line.
    std::string command = std::string(VOSKU_TEST_CMD_EXE) + " >/dev/null 2>&1";
    int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 1);
}

} // namespace
