// Names and arguments shown at a terminal: their control characters appear as "?" wherever the
// shell or cmd.exe shows them, so a directory, a file or a variable cannot act on the terminal.
#include "tests/term/terminal.h"

namespace vosku_test {
namespace {

// "\e[31m" would turn the rest of the row red and leave "zz" on the screen; shown, it is text.
const std::string bad = "z\x1b[31mz";
const std::string shown = "z?[31mz";

struct VisibleCase {
    const char* what;
    std::string prompt; // VOSKUPROMPT
    std::string typed;  // command lines; %BAD% is the name with the escape character
    std::string expected;
};

TEST(TermVisible, ControlCharactersOfNamesShowAsQuestionMarks) {
    const std::vector<VisibleCase> cases = {
        {"prompt $p", "[$p]", "cd %BAD%\r", shown + "]"},
        {"prompt $w", "[$w]", "cd %BAD%\r", "[~/" + shown + "]"},
        {"drive status line", "${c}vz: ", "cd %BAD%\r", shown + " "},
        {"pushd lists the stack", "vz: ", "pushd %BAD%\r", "~/" + shown + " ~"},
        {"dirs -v", "vz: ", "pushd %BAD% >nul\rdirs -v\r", "0       ~/" + shown},
        {"cd names the directory", "vz: ", "cd %BAD%q\r", shown + "q: No such directory."},
        {"unalias names the alias", "vz: ", "unalias %BAD%\r",
         "unalias: " + shown + ": No such alias."},
        {"ls names the file", "vz: ", "ls %BAD%q\r", shown + "q: No such file or directory."},
        {"which names the command", "vz: ", "which %BAD%q\r", shown + "q : not found in PATH"},
        {"cmd.exe: an unknown command", "vz: ", "%BAD%q\r", "SYS1041: The name " + shown + "q"},
        {"cmd.exe: TYPE of a missing file", "vz: ", "type %BAD%q\r",
         "SYS0002: The system cannot find the file specified: " + shown + "q"},
        {"cmd.exe: DIR /B", "vz: ", "dir /b\r", "\n" + shown + "\n"},
        {"cmd.exe: DIR /W", "vz: ", "dir /w\r", "[" + shown + "]"},
        {"cmd.exe: DIR", "vz: ", "dir\r", "<DIR>  " + shown},
        {"cmd.exe: DIR names the directory", "vz: ", "dir %BAD%\r", "\\" + shown + "\n"},
        {"cmd.exe: CD shows the current directory", "vz: ", "cd %BAD%\rcmd.exe /c cd\r",
         "\\" + shown + "\n"},
    };
    for (const VisibleCase& c : cases) {
        SCOPED_TRACE(c.what);
        TermSetup s;
        s.args = {"-f", "-q"};
        s.env = {"VOSKUPROMPT=" + c.prompt, "BAD=" + bad};
        s.files = {{bad + "/x", ""}};
        Terminal t(s);
        t.type(c.typed);
        EXPECT_TRUE(t.wait_for(c.expected)) << t.screen();
    }
}

TEST(TermVisible, MenuShowsControlCharactersAsQuestionMarks) {
    TermSetup s;
    s.args = {"-f", "-q"};
    s.env = {"VOSKUPROMPT=vz: "};
    s.files = {{"q" + bad, ""}, {"qzz", ""}};
    Terminal t(s);
    t.type("ls q\x1b\r"); // Alt-Enter: complete2 shows the first candidate
    EXPECT_TRUE(t.wait_for("vz: ls q" + shown)) << t.screen();
}

} // namespace
} // namespace vosku_test
