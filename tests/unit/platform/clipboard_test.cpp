// The clipboard: the text kept in the process, the desktop mirror through stand-in wl-copy,
// wl-paste, xclip and xsel scripts that record what they are given, and OSC 52 to a terminal.
#include "platform/clipboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

// Runs the clipboard calls against a temporary tree in which small shell scripts play the desktop
// tools. SetUp narrows PATH to the tree's bin directory, unsets both display variables and empties
// the clipboard, so a test starts with no tool and no text and adds what it needs. copy and paste
// each go through a whole open, use and close cycle. The scripts leave their input and arguments
// in files under host, and the tests read these to see which tool ran and what it was given.
class ClipboardFixture : public test_support::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        host = root;
        make_dir("bin");
        set_env("PATH", os2("bin").c_str()); // only the stand-ins: the scripts name their programs
        set_env("DISPLAY", nullptr);
        set_env("WAYLAND_DISPLAY", nullptr);
        hab = WinInitialize(0);
        ASSERT_NE(hab, 0u);
        ASSERT_NE(WinCreateMsgQueue(hab, 0), 0u);
        // The kept text belongs to the process, not to the fixture, so text left by an earlier
        // test has to be emptied here.
        ASSERT_TRUE(WinOpenClipbrd(hab));
        WinEmptyClipbrd(hab);
        WinCloseClipbrd(hab);
    }

    // A stand-in tool: a copy records its standard input in <tool>.in, a paste prints
    // <tool>.out (and fails when there is none, as the real tools do for an empty clipboard);
    // both append their arguments to <tool>.args.
    void install(const std::string& tool, const std::string& paste_argument) {
        std::string script = host + "/bin/" + tool;
        std::string base = host + "/" + tool;
        // The script looks through its arguments for the paste argument. Both cat calls use exec,
        // so a paste never reaches the last line, and getting there means the call is a copy. The
        // arguments are appended, each followed by "|", so several runs add up in one .args file.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s|' \"$@\" >> " << base << ".args\n"
                              << "for a in \"$@\"; do if [ \"$a\" = " << paste_argument
                              << " ]; then\n"
                              << "  [ -f " << base << ".out ] || exit 1\n"
                              << "  exec /bin/cat " << base << ".out\n"
                              << "fi; done\n"
                              << "exec /bin/cat > " << base << ".in\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    void install_wayland() {
        // Copy and paste are separate programs here, so wl-copy gets a paste argument that the
        // tests do not expect to see and always acts as a copy.
        install("wl-copy", "--never");
        std::ofstream(host + "/bin/wl-paste")
            << "#!/bin/sh\nprintf '%s|' \"$@\" >> " << host << "/wl-paste.args\n"
            << "[ -f " << host << "/wl-copy.out ] || exit 1\nexec /bin/cat " << host
            << "/wl-copy.out\n";
        std::filesystem::permissions(host + "/bin/wl-paste", std::filesystem::perms::owner_all);
    }

    // Follows the order the calls need: open, take ownership, empty, set, close. The block has one
    // byte more than the text for the closing zero, since CF_TEXT carries no length. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    void copy(const std::string& text) {
        void* block = nullptr;
        ASSERT_EQ(DosAllocSharedMem(&block, nullptr, static_cast<ULONG>(text.size() + 1),
                                    PAG_READ | PAG_WRITE | PAG_COMMIT | OBJ_GIVEABLE),
                  NO_ERROR);
        std::memcpy(block, text.c_str(), text.size() + 1);
        ASSERT_TRUE(WinOpenClipbrd(hab));
        EXPECT_TRUE(WinSetClipbrdOwner(hab, 0));
        EXPECT_TRUE(WinEmptyClipbrd(hab));
        EXPECT_TRUE(WinSetClipbrdData(hab, block, CF_TEXT, CFI_POINTER));
        EXPECT_TRUE(WinCloseClipbrd(hab));
    }

    // The clipboard text as paste finds it; "(none)" when there is none.
    std::string paste() {
        EXPECT_TRUE(WinOpenClipbrd(hab));
        ULONG info = 0;
        std::string text = "(none)";
        if (WinQueryClipbrdFmtInfo(hab, CF_TEXT, &info)) {
            EXPECT_EQ(info, CFI_POINTER);
            const char* data = WinQueryClipbrdData(hab, CF_TEXT);
            EXPECT_NE(data, nullptr);
            // Copied into the string before the close, because the pointer belongs to the
            // clipboard and not to the caller.
            if (data) text = data;
        }
        EXPECT_TRUE(WinCloseClipbrd(hab));
        return text;
    }

    std::string host; // the tree
    HAB hab = 0;
};

TEST_F(ClipboardFixture, WithoutAToolTheTextIsKeptInTheProcess) {
    EXPECT_EQ(paste(), "(none)");
    copy("first");
    EXPECT_EQ(paste(), "first");
    EXPECT_EQ(paste(), "first"); // reading does not use it up
    copy("second line\r\nthird");
    EXPECT_EQ(paste(), "second line\r\nthird");
    sys_setenv("DISPLAY", ":0"); // a display, but no tool on PATH
    copy("still kept");
    EXPECT_EQ(paste(), "still kept");
}

TEST_F(ClipboardFixture, CallsNeedTheClipboardOpen) {
    // Leaves text behind, so that the last paste can show that none of the refused calls changed
    // it.
    copy("kept");
    EXPECT_FALSE(WinEmptyClipbrd(hab));
    EXPECT_EQ(WinQueryClipbrdData(hab, CF_TEXT), nullptr);
    EXPECT_FALSE(WinCloseClipbrd(hab));
    void* block = nullptr;
    ASSERT_EQ(DosAllocSharedMem(&block, nullptr, 4, PAG_COMMIT), NO_ERROR);
    // Three letters and the closing zero fill the four bytes exactly.
    std::memcpy(block, "new", 4);
    EXPECT_FALSE(WinSetClipbrdData(hab, block, CF_TEXT, CFI_POINTER)); // freed, not kept
    ASSERT_TRUE(WinOpenClipbrd(hab));
    EXPECT_FALSE(WinOpenClipbrd(hab));                     // one operation at a time
    EXPECT_FALSE(WinQueryClipbrdFmtInfo(hab, 2, nullptr)); // only text is held
    EXPECT_FALSE(WinOpenClipbrd(0));
    WinCloseClipbrd(hab);
    EXPECT_EQ(paste(), "kept");
    EXPECT_EQ(DosAllocSharedMem(&block, nullptr, 0, PAG_COMMIT), ERROR_INVALID_PARAMETER);
    // block still held the earlier address before this call, so null here shows that a failed
    // allocation clears the pointer.
    EXPECT_EQ(block, nullptr);
}

// The rows fix the order of choice: wl-copy when WAYLAND_DISPLAY is set and the tool is there,
// then xclip before xsel when DISPLAY is set. An installed tool without its display variable is
// not used, as in the third row, where xclip and xsel are present but the text stays in the
// process.
TEST_F(ClipboardFixture, TheDesktopToolIsChosenByTheDisplay) {
    struct Case {
        const char* wayland;
        const char* display;
        std::vector<std::string> tools; // installed stand-ins
        const char* used;               // the one given the text, or nullptr
    } cases[] = {
        {"wayland-0", ":0", {"wl", "xclip", "xsel"}, "wl-copy"},
        {"wayland-0", ":0", {"xclip"}, "xclip"}, // no wl-copy: the X display serves
        {"wayland-0", nullptr, {"xclip", "xsel"}, nullptr},
        {nullptr, ":0", {"wl", "xclip", "xsel"}, "xclip"},
        {nullptr, ":0", {"xsel"}, "xsel"},
        {nullptr, nullptr, {"wl", "xclip", "xsel"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("WAYLAND_DISPLAY=") + (c.wayland ? c.wayland : "") + " DISPLAY=" +
                     (c.display ? c.display : "") + " used " + (c.used ? c.used : "none"));
        // Rows share one tree, so the previous row's scripts and .in files go first. A leftover
        // .in file would look like a tool that was given the text.
        for (auto& entry : std::filesystem::directory_iterator(host + "/bin"))
            std::filesystem::remove(entry.path());
        for (const char* tool : {"wl-copy", "xclip", "xsel"})
            std::filesystem::remove(host + "/" + tool + ".in");
        for (const std::string& tool : c.tools) {
            // "wl" stands for the pair of scripts, not for a program name. The other two get the
            // argument with which each is asked to paste.
            if (tool == "wl")
                install_wayland();
            else
                install(tool, tool == "xclip" ? "-o" : "--output");
        }
        if (c.wayland)
            sys_setenv("WAYLAND_DISPLAY", c.wayland);
        else
            sys_unsetenv("WAYLAND_DISPLAY");
        if (c.display)
            sys_setenv("DISPLAY", c.display);
        else
            sys_unsetenv("DISPLAY");
        copy("to the desktop");
        for (const char* tool : {"wl-copy", "xclip", "xsel"}) {
            bool given = std::filesystem::exists(host + "/" + tool + ".in");
            // Checks all three tools in each row, so a copy handed to a second tool as well would
            // fail too.
            EXPECT_EQ(given, c.used != nullptr && std::strcmp(c.used, tool) == 0) << tool;
            if (given) {
                EXPECT_EQ(read_file(host + "/" + tool + ".in"), "to the desktop");
            }
        }
        EXPECT_EQ(paste(), "to the desktop"); // the tool has no text to give: the kept one
    }
}

TEST_F(ClipboardFixture, TextGoesThroughStandardInputNeverArguments) {
    install("xclip", "-o");
    sys_setenv("DISPLAY", ":0");
    // Holds both kinds of quotes, two forms of command substitution, a semicolon and a line break.
    // If a shell ever read the text, its touch command would create the file that the last check
    // looks for.
    const std::string text = "a'b\"c $(touch " + host + "/pwned) `x` ; rm -rf /\nline two";
    copy(text);
    EXPECT_EQ(read_file(host + "/xclip.in"), text);
    EXPECT_EQ(read_file(host + "/xclip.args"), "-selection|clipboard|");
    EXPECT_FALSE(std::filesystem::exists(host + "/pwned"));
}

TEST_F(ClipboardFixture, PasteReadsTheDesktopElseTheKeptText) {
    install("xclip", "-o");
    install("xsel", "--output");
    sys_setenv("DISPLAY", ":0");
    copy("ours");
    // copy has already written its own arguments to this file, so it is removed to leave those of
    // the next paste alone.
    std::filesystem::remove(host + "/xclip.args");
    std::ofstream(host + "/xclip.out") << "copied elsewhere";
    EXPECT_EQ(paste(), "copied elsewhere");
    EXPECT_EQ(read_file(host + "/xclip.args"), "-selection|clipboard|-o|");
    // The length is given because a string built from the literal alone would end at the zero: 3
    // letters, the zero and 4 letters make 8.
    std::ofstream(host + "/xclip.out", std::ios::binary) << std::string("cut\0here", 8);
    EXPECT_EQ(paste(), "cut"); // the text ends at a zero byte
    // 3 << 20 is 3,145,728 bytes, of which the paste returns the first 1,048,576.
    std::ofstream(host + "/xclip.out") << std::string(3 << 20, 'x');
    EXPECT_EQ(paste(), std::string(1 << 20, 'x')); // the first MiB of a larger text
    std::filesystem::remove(host + "/xclip.out");
    // The expected text is the large one and not "ours": a paste that reads the desktop also
    // replaces the text kept in the process.
    EXPECT_EQ(paste(), std::string(1 << 20, 'x')); // the desktop has nothing: the text last kept
    install_wayland();
    // DISPLAY is still set and xclip is still installed, so this also shows that the Wayland tool
    // goes first when pasting.
    sys_setenv("WAYLAND_DISPLAY", "wayland-1");
    std::ofstream(host + "/wl-copy.out") << "from wayland";
    EXPECT_EQ(paste(), "from wayland");
    EXPECT_EQ(read_file(host + "/wl-paste.args"), "--no-newline|");
}

TEST_F(ClipboardFixture, AToolThatHangsIsEndedAndTheTextKept) {
    std::ofstream(host + "/bin/xclip") << "#!/bin/sh\nexec /bin/sleep 60\n";
    std::filesystem::permissions(host + "/bin/xclip", std::filesystem::perms::owner_all);
    sys_setenv("DISPLAY", ":0");
    copy("patient");
    EXPECT_EQ(paste(), "patient");
}

TEST_F(ClipboardFixture, WithoutAToolACopyGoesToTheTerminalAsOsc52) {
    // A pseudo-terminal lets the test be the terminal: what is written to the slave side can be
    // read from the master.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // The lengths cover the three endings of base64: 3 bytes need no padding, 2 need one "=" and 1
    // needs two. The last row is the bytes FF 0D 0A, which give "/w0K", so a high byte and line
    // ends must pass unchanged.
    struct Case {
        const char* text;
        const char* base64;
    } cases[] = {{"hey", "aGV5"}, {"hi", "aGk="}, {"h", "aA=="}, {"\xff\r\n", "/w0K"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Descriptor 1 is swapped below the stdio buffer. Flushing before the swap keeps earlier
        // output away from the pseudo-terminal, and flushing again before the swap back keeps the
        // sequence from landing on the real output.
        std::fflush(stdout);
        int saved_stdout = ::dup(1);
        ::dup2(slave, 1);
        copy(c.text);
        std::fflush(stdout);
        ::dup2(saved_stdout, 1);
        ::close(saved_stdout);
        std::string got;
        char chunk[256];
        struct pollfd p = {master, POLLIN, 0};
        // The sequence may arrive in several pieces, so reading goes on until the closing BEL, or
        // until 200 ms pass with nothing new.
        while (::poll(&p, 1, 200) > 0) {
            ssize_t n = ::read(master, chunk, sizeof chunk);
            if (n <= 0) break;
            got.append(chunk, static_cast<size_t>(n));
            if (got.back() == '\a') break;
        }
        EXPECT_EQ(got, std::string("\033]52;c;") + c.base64 + "\a");
    }
    ::close(slave);
    ::close(master);
}

} // namespace
} // namespace vosku
