// Command search: the order of the candidates and their kinds along a list variable, and the
// bounds of the caller's path buffer.
#include "shellstate/command_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/char_tables.h"
#include "platform/drives.h"
#include "platform/init.h"
#include "session/local_variables.h"

namespace vosku {
namespace {

namespace fs = std::filesystem;

class CommandSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        platform_init();
        build_char_tables();
    }
    void SetUp() override {
        char pattern[] = "/tmp/vosku-search-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        old_cwd = fs::current_path();
        fs::current_path(root);
        drives_init(); // the current directory of the drive follows the process's
        for (const char* file : {"tools/foo.cmd", "tools/prog.Exe", "tools/x.pl", "tools/x.exec",
                                 "here.com", "bin/both", "bin/both.exe", "long/deep"})
            touch(file);
        fs::create_directories(root / "bin/dir.exe");
        set_variable("TESTPATH", "nothing;bin\\;tools");
    }
    void TearDown() override {
        set_variable("TESTPATH", nullptr);
        fs::current_path(old_cwd);
        drives_init();
        fs::remove_all(root);
    }
    void touch(const char* name) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << "x";
    }
    static std::string found(const char* name, int& kind, std::size_t size = command_path_size) {
        char buffer[command_path_size];
        kind = search_command(name, "TESTPATH", buffer, size);
        return buffer;
    }
    fs::path root;
    fs::path old_cwd;
};

TEST_F(CommandSearch, KindsAndPlacesInOrder) {
    struct Case {
        const char* name;
        int kind;
        const char* path;
    } cases[] = {
        {"foo", kind_cmd, "tools\\foo.cmd"},   // .exe, .cmd, .com, bare in each place
        {"prog", kind_exe, "tools\\prog.exe"}, // found through its lower-case extension
        {"prog.Exe", kind_exe, "tools\\prog.Exe"},
        {"x.pl", kind_other, "tools\\x.pl"}, // an extension is tried alone
        {"x", kind_not_found, "x"},
        {"x.exec", kind_other, "tools\\x.exec"},
        {"here", kind_com, "here.com"},             // the current directory comes first
        {"both", kind_exe, "bin\\both.exe"},        // ".exe" before the bare name
        {"dir", kind_not_found, "dir"},             // a directory named dir.exe is no command
        {"tools\\foo", kind_cmd, "tools\\foo.cmd"}, // found directly, with the extensions
        {"sub\\foo", kind_not_found, "sub\\foo"},   // a directory part never uses the list
        {"c:foo", kind_not_found, "c:foo"},
        {"tools/foo.cmd", kind_cmd, "tools/foo.cmd"},
    };
    for (const Case& c : cases) {
        int kind = -1;
        EXPECT_EQ(found(c.name, kind), c.path) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

TEST_F(CommandSearch, UnsetListSearchesOnlyTheCurrentDirectory) {
    set_variable("TESTPATH", nullptr);
    int kind = -1;
    EXPECT_EQ(found("foo", kind), "foo");
    EXPECT_EQ(kind, kind_not_found);
    EXPECT_EQ(found("here", kind), "here.com");
    EXPECT_EQ(kind, kind_com);
}

TEST_F(CommandSearch, CandidatesThatDoNotFitAreSkipped) {
    int kind = -1;
    // "tools\foo.cmd" is 13 bytes: a 14-byte buffer holds it, a 13-byte one does not.
    EXPECT_EQ(found("foo", kind, 14), "tools\\foo.cmd");
    EXPECT_EQ(kind, kind_cmd);
    EXPECT_EQ(found("foo", kind, 13), "foo");
    EXPECT_EQ(kind, kind_not_found);
    const std::string huge(600, 'n');
    EXPECT_EQ(found(huge.c_str(), kind), std::string(command_path_size - 1, 'n'));
    EXPECT_EQ(kind, kind_not_found);
}

TEST_F(CommandSearch, FileExistsRefusesDirectories) {
    EXPECT_TRUE(file_exists("tools\\foo.cmd"));
    EXPECT_TRUE(file_exists("TOOLS/FOO.CMD")) << "names are looked up without letter case";
    EXPECT_FALSE(file_exists("bin\\dir.exe"));
    EXPECT_FALSE(file_exists("nothing"));
}

} // namespace
} // namespace vosku
