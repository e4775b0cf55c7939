// The drive map, VOSKU_DRIVES and the Z: rule, the start-up drive, per-drive current directories.
#include "platform/drives.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/files.h"
#include "tests/support/record_reset.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

using Drives = test_support::TempTree;

// Checks how drive letters are laid over host directories and how each drive keeps a current
// directory. drives_init builds the map from VOSKU_DRIVES and takes the start-up drive from the
// host's working directory, so the tests set both before the map is built. Later drive changes
// must move the host directory as well, which host_cwd reads back from the system. This helper
// turns a failed query into "<error>" so that it shows up in a comparison.
std::string current_dir(char letter) {
    char buffer[4096];
    if (query_current_dir(letter, buffer, sizeof buffer) != NO_ERROR) return "<error>";
    return buffer;
}

std::string host_cwd() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "<error>";
}

TEST_F(Drives, DefaultMapIsCOnTheHostRoot) {
    set_env("VOSKU_DRIVES", nullptr);
    drives_init();
    EXPECT_STREQ(drive_root('C'), "/");
    EXPECT_STREQ(drive_root('c'), "/");
    EXPECT_FALSE(drive_exists('Z'));
    EXPECT_FALSE(drive_exists('D'));
    // One bit for each letter, with A as bit 0, so C alone is 1 << 2.
    EXPECT_EQ(mapped_drives(), 1ul << 2);
    EXPECT_EQ(current_drive(), 'C');
    std::string expected = root;
    // C: starts at the host's "/", so the path on the drive is the host path with its slashes
    // turned.
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(current_dir(0), expected);
}

TEST_F(Drives, MappingsBadEntriesAndTheZRule) {
    struct Case {
        const char* drives;
        const char* c_root; // null: unmapped
        const char* z_root;
        int warnings;
    };
    // A Z: root is expected only where C: has moved away and no other drive maps "/", so "Y=/" in
    // the fourth row keeps Z: unmapped. The fifth row warns four times, for "1=/x", "D",
    // "E=relative" and "F=", while the empty entry between the two semicolons is passed over
    // silently.
    const Case cases[] = {
        {"D=/mnt/data;E=/media/usb", "/", nullptr, 0},
        {"C=/home", "/home", "/", 0},        // nothing maps "/" any more: Z: does
        {"C=/home;Z=/srv", "/home", "/", 0}, // Z: is taken for "/" over its own entry
        {"C=/home;Y=/", "/home", nullptr, 0},
        {"1=/x;D;E=relative;;F=", "/", nullptr, 4},
        {"d=/mnt//data/./", "/", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drives);
        set_env("VOSKU_DRIVES", c.drives);
        ::testing::internal::CaptureStderr();
        drives_init();
        std::string errors = ::testing::internal::GetCapturedStderr();
        int lines = 0;
        // A warning takes one line, so counting line ends counts the warnings.
        for (char ch : errors)
            lines += ch == '\n';
        EXPECT_EQ(lines, c.warnings) << errors;
        if (c.c_root) {
            EXPECT_STREQ(drive_root('C'), c.c_root);
        }
        if (c.z_root)
            EXPECT_STREQ(drive_root('Z'), c.z_root);
        else
            EXPECT_EQ(drive_root('Z'), nullptr);
    }
    // Still the map of the last row, "d=/mnt//data/./": the letter is accepted in lower case, and
    // the doubled slash and the closing "/./" are gone from the root.
    EXPECT_STREQ(drive_root('D'), "/mnt/data");

    // Children get the good entries only, so a second start warns no more.
    set_env("VOSKU_DRIVES", "D=/mnt/data;Q;E=relative");
    ::testing::internal::CaptureStderr();
    drives_init();
    ::testing::internal::GetCapturedStderr();
    EXPECT_STREQ(std::getenv("VOSKU_DRIVES"), "D=/mnt/data");
    ::testing::internal::CaptureStderr();
    drives_init();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(drive_root('D'), "/mnt/data");
}

TEST_F(Drives, StartupDriveIsTheLongestRootPrefix) {
    make_dir("sub/deeper");
    // Comes before map_d because the start-up drive is chosen from the host directory at that
    // point. C: on "/" contains the directory too, but the root of D: is the longer match.
    ASSERT_EQ(::chdir(path("sub/deeper").c_str()), 0);
    map_d();
    EXPECT_EQ(current_drive(), 'D');
    EXPECT_EQ(current_dir('D'), "\\sub\\deeper");
    EXPECT_EQ(current_dir('C'), "\\"); // other drives start at their root
    char slashed[64];
    ASSERT_EQ(query_current_dir(0, slashed, sizeof slashed, '/'), NO_ERROR);
    EXPECT_STREQ(slashed, "/sub/deeper");
}

TEST_F(Drives, RootReachedThroughASymbolicLink) {
    make_dir("real/sub");
    ASSERT_EQ(::symlink(path("real").c_str(), path("link").c_str()), 0);
    set_env("VOSKU_DRIVES", ("L=" + path("link")).c_str());
    // The host returns the resolved path, which does not begin with the text of the link. The
    // drive is found only if its root is resolved for the comparison, while drive_root must still
    // give the link as it was written.
    ASSERT_EQ(::chdir(path("link/sub").c_str()), 0); // the host reports .../real/sub
    drives_init();
    EXPECT_EQ(current_drive(), 'L');
    EXPECT_EQ(current_dir('L'), "\\sub");
    EXPECT_STREQ(drive_root('L'), path("link").c_str());
}

TEST_F(Drives, DriveChangeKeepsTheHostDirectoryEqual) {
    make_dir("sub");
    map_d();
    ASSERT_EQ(sys_chdir("D:\\sub"), NO_ERROR);
    EXPECT_EQ(host_cwd(), path("sub"));
    ASSERT_EQ(set_current_drive('c'), NO_ERROR);
    EXPECT_EQ(current_drive(), 'C');
    // C: has not been given a directory in this test, so it stands at its root, the host's "/".
    EXPECT_EQ(host_cwd(), "/");
    ASSERT_EQ(set_current_drive('D'), NO_ERROR);
    EXPECT_EQ(host_cwd(), path("sub")); // the drive remembered its directory
    // A drive whose directory has gone falls back to its root.
    ASSERT_EQ(set_current_drive('C'), NO_ERROR);
    // Removed while C: is current, so the loss comes to light only on the change back to D:.
    ASSERT_EQ(::rmdir(path("sub").c_str()), 0);
    ASSERT_EQ(set_current_drive('D'), NO_ERROR);
    EXPECT_EQ(current_dir('D'), "\\");
    EXPECT_EQ(host_cwd(), root);
}

TEST_F(Drives, UnmappedDrivesAndSmallBuffersFail) {
    make_dir("a/long/enough/path");
    ASSERT_EQ(::chdir(path("a/long/enough/path").c_str()), 0);
    map_d();
    char buffer[8];
    EXPECT_EQ(query_current_dir('Q', buffer, sizeof buffer), ERROR_INVALID_DRIVE);
    EXPECT_EQ(set_current_drive('Q'), ERROR_INVALID_DRIVE);
    EXPECT_EQ(set_current_drive('!'), ERROR_INVALID_DRIVE);
    // Neither the unmapped letter nor the character that is no letter may disturb the current
    // drive.
    EXPECT_EQ(current_drive(), 'D');
    std::memset(buffer, 'x', sizeof buffer);
    // "\a\long\enough\path" has 19 characters and needs 20 bytes with its closing zero, so 8 are
    // too few.
    EXPECT_EQ(query_current_dir('D', buffer, sizeof buffer), ERROR_BUFFER_OVERFLOW);
    // A null buffer counts as too small, whatever size is passed with it.
    EXPECT_EQ(query_current_dir('D', nullptr, 100), ERROR_BUFFER_OVERFLOW);
}

TEST_F(Drives, VolumeLabels) {
    map_d();
    // Set after the map was built and still seen, so the labels are read at the query. "d" matches
    // D:, but X: has a label and no mapping, and that gives an error.
    set_env("VOSKU_LABELS", "C=SYSTEM;d=DATA;X=NONE");
    char label[16];
    ASSERT_EQ(query_volume_label('C', label, sizeof label), NO_ERROR);
    EXPECT_STREQ(label, "SYSTEM");
    ASSERT_EQ(query_volume_label('D', label, sizeof label), NO_ERROR);
    EXPECT_STREQ(label, "DATA");
    EXPECT_EQ(query_volume_label('X', label, sizeof label), ERROR_INVALID_DRIVE);
    char tiny[4];
    // "SYSTEM" needs seven bytes with its closing zero.
    EXPECT_EQ(query_volume_label('C', tiny, sizeof tiny), ERROR_BUFFER_OVERFLOW);
    set_env("VOSKU_LABELS", nullptr);
    ASSERT_EQ(query_volume_label('C', label, sizeof label), NO_ERROR);
    // A mapped drive without a label succeeds with an empty text, which sets it apart from an
    // unmapped drive.
    EXPECT_STREQ(label, "");
}

// The count that values derived from the drives' directories are kept against (the directory
// forms of the prompt, the host form of the environment) goes up with every route that changes
// the map, the current drive or a directory, the record's reset too.
TEST_F(Drives, DirectoriesGenerationFollowsEveryChange) {
    make_dir("a");
    map_d();
    unsigned long last = directories_generation();
    auto step = [&](const char* route) {
        EXPECT_GT(directories_generation(), last) << route;
        last = directories_generation();
    };
    ASSERT_EQ(sys_chdir("D:\\a"), NO_ERROR);
    step("a drive's directory");
    ASSERT_EQ(set_current_drive('D'), NO_ERROR);
    step("the current drive");
    ASSERT_EQ(sys_chdir_drive("C:\\"), NO_ERROR);
    step("both at once");
    drives_init();
    step("the map built again");
    ASSERT_TRUE(test_support::reset_record("platform/drives"));
    step("the record's reset");
    EXPECT_TRUE(drive_exists('D')); // built again from VOSKU_DRIVES at the next use
    step("the map built at its first use");
}

} // namespace
} // namespace vosku
