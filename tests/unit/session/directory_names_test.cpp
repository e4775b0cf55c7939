// The names of a directory: the same entries as a names-only directory search, read again when
// the directory changed, kept while it is settled and unchanged, never kept for a directory whose
// entries had to be examined.
#include "session/directory_names.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "session/dirscan.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class DirectoryNamesTest : public test_support::TempTree {
protected:
    // The names of `dir` as a cache of this test gives them.
    const DirectoryNames& directory_names(const char* dir) { return cache_.names(dir); }

    // Puts the time of the directory's last write an hour back, a time of its own for each call:
    // its names are settled.
    void settle(const std::string& relative) {
        static long calls = 0;
        const std::time_t back = std::time(nullptr) - 3600;
        struct timeval times[2] = {{back, 0}, {back, ++calls % 1000000}};
        ASSERT_EQ(::utimes(path(relative).c_str(), times), 0);
    }

    DirectoryNamesCache cache_;
};

// The entries as "name attributes", in order.
std::vector<std::string> listed(const DirectoryNames& names) {
    std::vector<std::string> out;
    for (const ListedName& entry : names.entries)
        out.push_back(std::string(names.name(entry), entry.length) + " " +
                      std::to_string(entry.attributes));
    return out;
}

std::vector<std::string> scanned(const std::string& dir) {
    std::vector<std::string> out;
    DirScan scan;
    scan.names_only = true;
    scan.query_ea_size = false;
    for (scan.open_directory(dir.c_str(), all_file_attributes); scan.valid(); scan.next()) {
        const std::string name = scan.name();
        if (name == "." || name == "..") continue;
        out.push_back(name + " " + std::to_string(scan.attributes()));
    }
    return out;
}

TEST_F(DirectoryNamesTest, TheEntriesOfANamesOnlySearch) {
    for (const char* name : {"b.txt", "A", ".hidden", "..x", "~tilde~"})
        make_file(std::string("d/") + name);
    make_dir("d/sub");
    ASSERT_EQ(::symlink("sub", path("d/link").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("d/fifo").c_str(), 0644), 0);
    for (const std::string& dir : {os2("d"), os2("d") + "\\", os2("d") + "/.", std::string("d"),
                                   os2("missing"), os2("d/b.txt")}) {
        SCOPED_TRACE(dir);
        EXPECT_EQ(listed(directory_names(dir.c_str())), scanned(dir));
    }
    EXPECT_TRUE(directory_names(std::string(5000, 'x').c_str()).entries.empty());
}

TEST_F(DirectoryNamesTest, KeptWhileSettledAndUnchanged) {
    make_file("d/one");
    make_file("d/two");
    const std::string dir = os2("d");
    // Just made: read anew each time.
    EXPECT_EQ(listed(directory_names(dir.c_str())).size(), 2u);
    make_file("d/three");
    EXPECT_EQ(listed(directory_names(dir.c_str())).size(), 3u);
    settle("d");
    const std::vector<std::string> before = listed(directory_names(dir.c_str()));
    ASSERT_EQ(before.size(), 3u);
    // Another directory in between does not stand for this one.
    make_file("e/other");
    EXPECT_EQ(listed(directory_names(os2("e").c_str())), (std::vector<std::string>{"other 32"}));
    EXPECT_EQ(listed(directory_names(dir.c_str())), before);
    // A new name, even with the time of last write put back, is seen.
    make_file("d/four");
    settle("d");
    EXPECT_EQ(listed(directory_names(dir.c_str())).size(), 4u);
    ASSERT_EQ(::unlink(path("d/one").c_str()), 0);
    EXPECT_EQ(listed(directory_names(dir.c_str())).size(), 3u);
}

TEST_F(DirectoryNamesTest, ALinkIsReadAgainEachTime) {
    make_dir("d");
    make_dir("target");
    ASSERT_EQ(::symlink("../target", path("d/link").c_str()), 0);
    settle("d");
    const std::string dir = os2("d");
    EXPECT_EQ(listed(directory_names(dir.c_str())), (std::vector<std::string>{"link 16"}));
    // The link's target changes kind without a change of the directory holding the link.
    ASSERT_EQ(::rmdir(path("target").c_str()), 0);
    make_file("target");
    EXPECT_EQ(listed(directory_names(dir.c_str())), scanned(dir));
    EXPECT_EQ(listed(directory_names(dir.c_str())), (std::vector<std::string>{"link 32"}));
}

} // namespace
} // namespace vosku
