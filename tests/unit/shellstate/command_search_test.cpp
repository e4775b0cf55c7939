// Command search: the order of the candidates and their kinds along a list variable, and the
// bounds of the caller's path buffer.
#include "shellstate/command_search.h"

#include <gtest/gtest.h>

#include <string>

#include "session/local_variables.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

// The tree is the current directory of its drive.
class CommandSearch : public test_support::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        for (const char* file : {"tools/foo.cmd", "tools/prog.Exe", "tools/x.pl", "tools/x.exec",
                                 "here.com", "bin/both", "bin/both.exe", "long/deep"})
            make_file(file, "x");
        make_dir("bin/dir.exe");
        variables.set("TESTPATH", "nothing;bin\\;tools");
    }
    std::string found(const char* name, int& kind, std::size_t size = command_path_size) {
        char buffer[command_path_size];
        kind = search_command(variables, name, "TESTPATH", buffer, size);
        return buffer;
    }

    LocalVariables variables;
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
    variables.set("TESTPATH", nullptr);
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
