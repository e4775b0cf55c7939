// Directory searches: wildcards, the may-have attribute rule, "." and ".." outside roots, the
// fields of an entry, extended-attribute sizes, handles and bad input; DosQueryPathInfo.
#include "platform/find.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

class Find : public test_support::TempTree {
protected:
    void SetUp() override {
        TempTree::SetUp();
        make_file("README", "read me\n");
        make_file("notes.txt", "n");
        make_file(".hidden");
        make_dir("sub");
        make_file("sub/inner.c");
        ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
        ASSERT_EQ(::symlink("nowhere", path("dangling").c_str()), 0);
        map_d();
    }

    // Every name a search returns, or "error N".
    std::set<std::string> names(const char* pattern, ULONG attributes) {
        std::set<std::string> out;
        HDIR handle = HDIR_CREATE;
        FILEFINDBUF4 entry;
        ULONG count = 1;
        APIRET rc =
            DosFindFirst(pattern, &handle, attributes, &entry, sizeof entry, &count, FIL_STANDARD);
        if (rc != NO_ERROR) return {"error " + std::to_string(rc)};
        while (rc == NO_ERROR) {
            EXPECT_EQ(count, 1u);
            EXPECT_EQ(entry.cchName, std::strlen(entry.achName));
            out.insert(entry.achName);
            rc = DosFindNext(handle, &entry, sizeof entry, &count);
        }
        EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
        EXPECT_EQ(DosFindClose(handle), NO_ERROR);
        return out;
    }

    FILEFINDBUF4 first(const char* pattern, ULONG level = FIL_STANDARD) {
        HDIR handle = HDIR_CREATE;
        FILEFINDBUF4 entry;
        ULONG count = 1;
        EXPECT_EQ(DosFindFirst(pattern, &handle, 0x37, &entry, sizeof entry, &count, level),
                  NO_ERROR)
            << pattern;
        DosFindClose(handle);
        return entry;
    }
};

using Names = std::set<std::string>;

TEST_F(Find, PatternsAndTheMayHaveRule) {
    // The tree is the root of D: and an ordinary directory of C:.
    std::string on_c = "C:" + root + "\\*.*";
    struct Case {
        std::string pattern;
        ULONG attributes;
        Names expected;
    };
    const Case cases[] = {
        {on_c, 0x37, {".", "..", ".hidden", "README", "notes.txt", "sub", "fifo", "dangling"}},
        {"*.*", 0x37, {".hidden", "README", "notes.txt", "sub", "fifo", "dangling"}},
        {"*", 0x00, {"README", "notes.txt", "dangling"}}, // normal entries only
        {"*", 0x10, {"README", "notes.txt", "dangling", "sub"}},
        {"*", 0x02, {".hidden", "README", "notes.txt", "dangling"}},
        {"*", 0x04, {"README", "notes.txt", "dangling", "fifo"}},
        {"*.*", 0x00, {"README", "notes.txt", "dangling"}}, // "*.*" also names without a dot
        {"*.TXT", 0x37, {"notes.txt"}},
        {"read*", 0x37, {"README"}},
        {"?EADM?", 0x37, {"README"}},
        {"readme", 0x37, {"README"}}, // no wildcard: one entry, on-disk case
        {"D:\\SUB\\*", 0x37, {".", "..", "inner.c"}},
        {"D:\\*", 0x10, {"README", "notes.txt", "dangling", "sub"}}, // no "." at a root
        {"D:\\.", 0x37, {"error 18"}},
        {"sub\\.", 0x37, {"."}},
        {"sub/..", 0x37, {".."}},
        {"D:*.c", 0x37, {"error 18"}},
        {"sub\\*.c", 0x37, {"inner.c"}},
        {"no*match", 0x37, {"error 18"}},
        {"nothing", 0x37, {"error 18"}},
        {"missing\\*", 0x37, {"error 3"}},
        {"README\\*", 0x37, {"error 3"}},
        {"Q:\\*", 0x37, {"error 15"}},
        {"", 0x37, {"error 3"}},
        {"sub\\", 0x37, {"error 18"}},
        {"***", 0x00, {"README", "notes.txt", "dangling"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names(c.pattern.c_str(), c.attributes), c.expected) << c.pattern;
}

TEST_F(Find, EntryFields) {
    // A sparse file over 4 GiB.
    int fd = ::open(path("big").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 5ll << 30), 0);
    ::close(fd);
    FILEFINDBUF4 big = first("big");
    EXPECT_EQ(big.cbFile, 5ull << 30);
    EXPECT_LT(big.cbFileAlloc, big.cbFile);
    EXPECT_EQ(big.attrFile, FILE_ARCHIVED);

    FILEFINDBUF4 readme = first("README");
    EXPECT_EQ(readme.cbFile, 8u);
    EXPECT_GT(readme.cbFileAlloc, 0u);

    EXPECT_EQ(first("sub").attrFile, FILE_DIRECTORY);
    EXPECT_EQ(first("sub").cbFile, 0u);
    EXPECT_EQ(first(".hidden").attrFile, FILE_ARCHIVED | FILE_HIDDEN);
    EXPECT_EQ(first("fifo").attrFile, FILE_SYSTEM);
    FILEFINDBUF4 dangling = first("dangling");
    EXPECT_EQ(dangling.attrFile, FILE_ARCHIVED);
    EXPECT_EQ(dangling.cbFile, 0u);
    ASSERT_EQ(::symlink("sub", path("linked").c_str()), 0); // links are followed
    EXPECT_EQ(first("linked").attrFile, FILE_DIRECTORY);

    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(path("notes.txt").c_str(), 0444), 0);
        EXPECT_EQ(first("notes.txt").attrFile, FILE_ARCHIVED | FILE_READONLY);
    }
}

// FIL_KINDS gives the attribute bits FIL_STANDARD gives, and found_executable tells of each entry
// what sys_stat's is_executable tells of its path: links followed, dangling ones not runnable,
// the execute bit of the user's own class deciding (a superuser's: any of them).
TEST_F(Find, KindsAndExecutableAgreeWithAFullStatus) {
    make_program("tool", "#!/bin/sh\n");
    make_program("owner-only", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(path("owner-only").c_str(), 0700), 0);
    make_program("others-only", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(path("others-only").c_str(), 0601), 0);
    make_dir("bin.exe");
    ASSERT_EQ(::symlink("tool", path("to-tool").c_str()), 0);
    ASSERT_EQ(::symlink("sub", path("to-sub").c_str()), 0);
    ASSERT_EQ(::symlink("README", path("to-readme").c_str()), 0);
    std::set<std::string> runnable;
    int entries = 0;
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF4 kinds;
    ULONG count = 1;
    APIRET rc = DosFindFirst("D:\\*", &handle, 0x37, &kinds, sizeof kinds, &count, FIL_KINDS);
    for (; rc == NO_ERROR; rc = DosFindNext(handle, &kinds, sizeof kinds, &count)) {
        ++entries;
        const std::string name = kinds.achName;
        const std::string os2 = "D:\\" + name;
        EXPECT_EQ(kinds.attrFile, first(os2.c_str()).attrFile) << name;
        FileStatus status;
        const bool executable = sys_stat(os2.c_str(), status) == NO_ERROR && status.is_executable;
        EXPECT_EQ(found_executable(handle), executable) << name;
        if (executable) runnable.insert(name);
    }
    DosFindClose(handle);
    EXPECT_EQ(entries, 13); // every entry of the tree but "." and ".."
    Names expected{"tool", "to-tool", "owner-only"};
    if (::geteuid() == 0) expected.insert("others-only");
    EXPECT_EQ(runnable, expected);
}

TEST_F(Find, TimeStampsArePackedAndClamped) {
    struct tm local {};
    local.tm_year = 2021 - 1900;
    local.tm_mon = 6; // July
    local.tm_mday = 14;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    local.tm_isdst = -1;
    std::time_t when = std::mktime(&local);
    struct Case {
        std::time_t time;
        FDATE date;
        FTIME packed;
    };
    const Case cases[] = {
        {when, FDATE((41 << 9) | (7 << 5) | 14), FTIME((13 << 11) | (45 << 5) | 15)},
        {0, FDATE((1 << 5) | 1), 0},                                    // before 1980
        {std::time_t(5000000000ll), FDATE((127 << 9) | (12 << 5) | 31), // after 2107
         FTIME((23 << 11) | (59 << 5) | 29)},
    };
    for (const Case& c : cases) {
        struct timeval times[2] = {{c.time, 0}, {c.time, 0}};
        ASSERT_EQ(::utimes(path("README").c_str(), times), 0);
        FILEFINDBUF4 entry = first("README");
        EXPECT_EQ(entry.fdateLastWrite, c.date) << c.time;
        EXPECT_EQ(entry.ftimeLastWrite, c.packed) << c.time;
        EXPECT_EQ(entry.fdateLastAccess, c.date) << c.time;
        FDATE date;
        FTIME packed;
        pack_stamp(c.time, &date, &packed);
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(packed, c.packed);
    }
    // Creation: the birth time or the status change, both recent here.
    EXPECT_GE(first("README").fdateCreation >> 9, 2024 - 1980);
}

TEST_F(Find, ExtendedAttributeSizeOnlyWhenAsked) {
    if (::setxattr(path("README").c_str(), "user.note", "abc", 3, 0) != 0)
        GTEST_SKIP() << "no user extended attributes on this file system";
    EXPECT_EQ(first("README", FIL_QUERYEASIZE).cbList, std::strlen("user.note") + 3);
    EXPECT_EQ(first("README", FIL_STANDARD).cbList, 0u);
    EXPECT_EQ(first("notes.txt", FIL_QUERYEASIZE).cbList, 0u);
    FILESTATUS4 status;
    ASSERT_EQ(DosQueryPathInfo("README", FIL_QUERYEASIZE, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.cbList, std::strlen("user.note") + 3);
}

TEST_F(Find, Handles) {
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF4 entry;
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst("*", &handle, 0x37, &entry, sizeof entry, &count, FIL_STANDARD),
              NO_ERROR);
    ASSERT_NE(handle, HDIR_CREATE);
    HDIR second = HDIR_CREATE;
    ASSERT_EQ(DosFindFirst("sub\\*", &second, 0x37, &entry, sizeof entry, &count, FIL_STANDARD),
              NO_ERROR);
    EXPECT_NE(second, handle);
    // Reusing an open handle starts a new search on it.
    HDIR reused = handle;
    ASSERT_EQ(DosFindFirst("readme", &reused, 0x37, &entry, sizeof entry, &count, FIL_STANDARD),
              NO_ERROR);
    EXPECT_EQ(reused, handle);
    EXPECT_STREQ(entry.achName, "README");
    EXPECT_EQ(DosFindNext(handle, &entry, sizeof entry, &count), ERROR_NO_MORE_FILES);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(DosFindClose(handle), NO_ERROR);
    EXPECT_EQ(DosFindClose(handle), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFindNext(handle, &entry, sizeof entry, &count), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFindClose(second), NO_ERROR);
    EXPECT_EQ(DosFindClose(HDIR_CREATE), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosFindClose(0), ERROR_INVALID_HANDLE);
    // A failing search leaves no handle open.
    HDIR failed = HDIR_CREATE;
    EXPECT_EQ(DosFindFirst("none*", &failed, 0x37, &entry, sizeof entry, &count, FIL_STANDARD),
              ERROR_NO_MORE_FILES);
    EXPECT_EQ(failed, HDIR_CREATE);
    EXPECT_EQ(DosFindFirst(nullptr, &failed, 0x37, &entry, sizeof entry, &count, FIL_STANDARD),
              ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(DosFindFirst("*", nullptr, 0x37, &entry, sizeof entry, &count, FIL_STANDARD),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Find, BadInputGivesResultCodes) {
    std::string long_pattern = "D:";
    while (long_pattern.size() < 5000)
        long_pattern += "\\dir";
    long_pattern += "\\*";
    EXPECT_EQ(names(long_pattern.c_str(), 0x37), Names{"error 206"});
    std::string long_name(300, 'x');
    EXPECT_EQ(names(long_name.c_str(), 0x37), Names{"error 206"});
    make_file("caf\xC3\xA9");
    EXPECT_EQ(names("caf*", 0x37), Names{"caf\xC3\xA9"});
    EXPECT_EQ(names("caf?", 0x37), Names{"error 18"}); // 850: "?" is one byte
}

TEST_F(Find, UnreadableDirectoriesAndReadOnlyFiles) {
    make_dir("closed");
    make_dir("listonly");
    make_file("listonly/inner");
    make_file("mine", "x");
    ::chmod(path("closed").c_str(), 0);
    ::chmod(path("listonly").c_str(), 0444); // names can be read, entries not examined
    ::chmod(path("mine").c_str(), 0444);
    ::chmod(root.c_str(), 0755);
    // The checks run in a child as an ordinary user, since the super-user may do anything.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        int failed = 0;
        HDIR handle = HDIR_CREATE;
        FILEFINDBUF4 entry;
        ULONG count = 1;
        if (DosFindFirst("closed\\*", &handle, 0x37, &entry, sizeof entry, &count, FIL_STANDARD) !=
            ERROR_ACCESS_DENIED)
            failed |= 1;
        handle = HDIR_CREATE;
        if (DosFindFirst("mine", &handle, 0x37, &entry, sizeof entry, &count, FIL_STANDARD) !=
                NO_ERROR ||
            entry.attrFile != (FILE_ARCHIVED | FILE_READONLY))
            failed |= 2;
        if (sys_fopen("mine", "w") != nullptr || sys_last_error() != ERROR_ACCESS_DENIED)
            failed |= 4;
        handle = HDIR_CREATE;
        if (DosFindFirst("listonly\\*", &handle, 0, &entry, sizeof entry, &count,
                         FIL_QUERYEASIZE) != NO_ERROR ||
            std::strcmp(entry.achName, "inner") != 0 || entry.attrFile != FILE_NORMAL)
            failed |= 8;
        FILESTATUS4 status;
        if (DosQueryPathInfo("closed\\x", FIL_STANDARD, &status, sizeof status) !=
            ERROR_ACCESS_DENIED)
            failed |= 16;
        std::string host;
        if (to_host("closed\\X\\y", host) != NO_ERROR || host != path("closed/X/y")) failed |= 32;
        if (sys_chdir("closed") != ERROR_ACCESS_DENIED) failed |= 64;
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits)";
}

TEST_F(Find, QuestionMarkTakesADoubleByteCharacterWhole) {
    set_env("VOSKU_CODEPAGES", "932,850");
    set_env("VOSKU_CODEPAGE", nullptr);
    codepage_init();
    make_file("x\x82\xA0");     // one Shift-JIS character
    make_file("y\x82\x61.txt"); // the trail byte looks like "a"
    EXPECT_EQ(names("x?", 0x37), Names{"x\x82\xA0"});
    EXPECT_EQ(names("y\x82\x41*", 0x37), Names{"error 18"}); // trail bytes never fold
    EXPECT_EQ(names("y?.*", 0x37), Names{"y\x82\x61.txt"});
    set_env("VOSKU_CODEPAGES", nullptr);
    codepage_init();
}

// Every entry of a search, in order: its name and attributes, or "error N".
std::vector<std::string> searched(const char* pattern, ULONG attributes) {
    std::vector<std::string> out;
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF4 entry;
    ULONG count = 1;
    APIRET rc = DosFindFirst(pattern, &handle, attributes, &entry, sizeof entry, &count, FIL_NAMES);
    if (rc != NO_ERROR) return {"error " + std::to_string(rc)};
    while (rc == NO_ERROR) {
        out.push_back(std::string(entry.achName) + " " + std::to_string(entry.attrFile));
        rc = DosFindNext(handle, &entry, sizeof entry, &count);
    }
    DosFindClose(handle);
    return out;
}

struct Gathered {
    std::vector<std::string> entries;
    bool examined_other = false; // an entry but a dot entry was examined
};

void gather_found(const FoundName& found, void* context) {
    auto& gathered = *static_cast<Gathered*>(context);
    EXPECT_EQ(found.length, std::strlen(found.name));
    gathered.entries.push_back(std::string(found.name) + " " + std::to_string(found.attributes));
    const std::string name = found.name;
    if (found.examined && name != "." && name != "..") gathered.examined_other = true;
}

TEST_F(Find, AllNamesAtOnceAgreeWithTheSearchOneAtATime) {
    ASSERT_EQ(::symlink("sub", path("to-sub").c_str()), 0);
    const std::string tree = os2();
    const std::vector<std::string> patterns = {tree + "\\*",
                                               tree + "\\*.*",
                                               tree + "\\N*",
                                               tree + "\\sub\\*",
                                               tree + "\\README",
                                               tree + "\\readme",
                                               tree + "\\nothing*",
                                               tree + "\\missing\\*",
                                               "",
                                               "D:\\*",
                                               "C:\\",
                                               tree + "\\sub\\inner.c\\*"};
    for (const std::string& pattern : patterns) {
        for (ULONG attributes : {ULONG{0x37}, ULONG{0}, ULONG{FILE_DIRECTORY}}) {
            SCOPED_TRACE(pattern + " mask " + std::to_string(attributes));
            Gathered gathered;
            APIRET rc = find_all_names(pattern.c_str(), attributes, gather_found, &gathered);
            std::vector<std::string> expected = searched(pattern.c_str(), attributes);
            if (rc != NO_ERROR)
                EXPECT_EQ(std::vector<std::string>{"error " + std::to_string(rc)}, expected);
            else
                EXPECT_EQ(gathered.entries, expected);
        }
    }
    Gathered all;
    ASSERT_EQ(find_all_names((tree + "\\*").c_str(), 0x37, gather_found, &all), NO_ERROR);
    EXPECT_TRUE(all.examined_other) << "the fifo and the links are examined";
    Gathered plain;
    ASSERT_EQ(find_all_names((tree + "\\sub\\*").c_str(), 0x37, gather_found, &plain), NO_ERROR);
    EXPECT_FALSE(plain.examined_other) << "a regular file is known from the listing";
}

TEST_F(Find, DirectoryStampsTellChangesApart) {
    const std::string pattern = os2("sub") + "\\*";
    // Written an hour ahead (as good as just now): not settled.
    struct timeval ahead[2] = {{std::time(nullptr) + 3600, 0}, {std::time(nullptr) + 3600, 0}};
    ASSERT_EQ(::utimes(path("sub").c_str(), ahead), 0);
    DirectoryStamp fresh;
    ASSERT_EQ(directory_stamp(pattern.c_str(), fresh), NO_ERROR);
    EXPECT_FALSE(fresh.settled);
    // An hour back: settled, and the same while nothing changes.
    struct timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimes(path("sub").c_str(), old), 0);
    DirectoryStamp settled, again;
    ASSERT_EQ(directory_stamp(pattern.c_str(), settled), NO_ERROR);
    ASSERT_EQ(directory_stamp(os2("sub").c_str(), again), NO_ERROR); // the directory "sub" is in
    EXPECT_FALSE(again == settled) << "a pattern names the directory its last component is in";
    ASSERT_EQ(directory_stamp((os2("sub") + "\\x*").c_str(), again), NO_ERROR);
    EXPECT_TRUE(settled.settled);
    EXPECT_TRUE(again == settled);
    // A new name changes it, also when the time of the last write is put back.
    make_file("sub/new");
    ASSERT_EQ(::utimes(path("sub").c_str(), old), 0);
    DirectoryStamp changed;
    ASSERT_EQ(directory_stamp(pattern.c_str(), changed), NO_ERROR);
    EXPECT_FALSE(changed == settled);
    DirectoryStamp none;
    EXPECT_EQ(directory_stamp((os2("missing") + "\\*").c_str(), none), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(directory_stamp((os2("README") + "\\*").c_str(), none), ERROR_PATH_NOT_FOUND);
}

TEST_F(Find, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "README", true},  {"*.*", ".", true},     {"*.txt", "a.TXT", true},
        {"a?c", "abc", true},     {"a?c", "ac", false},   {"*a*b", "xaxb", true},
        {"*a*b", "xaxbx", false}, {"foo.*", "foo", true}, {"foo.*", "foobar", false},
        {"foo.*", "foo.c", true}, {"*", "", true},        {"", "x", false},
        {"*.", "x", false},       {"?*", "x", true},      {"a*a*a", "aaaa", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    EXPECT_FALSE(wildcard_match(nullptr, "x"));
}

TEST_F(Find, QueryPathInfo) {
    FILESTATUS4 status;
    ASSERT_EQ(DosQueryPathInfo("C:\\", FIL_QUERYEASIZE, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.attrFile & FILE_DIRECTORY, FILE_DIRECTORY);
    ASSERT_EQ(DosQueryPathInfo("D:\\.", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.attrFile & FILE_DIRECTORY, FILE_DIRECTORY);
    ASSERT_EQ(DosQueryPathInfo("D:", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    ASSERT_EQ(DosQueryPathInfo("readme", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.cbFile, 8u);
    ASSERT_EQ(DosQueryPathInfo(".hidden", FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.attrFile, FILE_ARCHIVED | FILE_HIDDEN);
    struct Case {
        const char* path;
        APIRET rc;
    };
    const Case errors[] = {{"missing", ERROR_FILE_NOT_FOUND},
                           {"missing\\x", ERROR_PATH_NOT_FOUND},
                           {"Q:\\", ERROR_INVALID_DRIVE},
                           {"", ERROR_PATH_NOT_FOUND},
                           {"*.txt", ERROR_INVALID_NAME}};
    for (const Case& c : errors)
        EXPECT_EQ(DosQueryPathInfo(c.path, FIL_STANDARD, &status, sizeof status), c.rc) << c.path;
}

// The quarter-hour cache of pack_stamp gives what a conversion of each time by itself gives,
// also in zones whose changes fall off the quarter hour (St. John's changed at 00:01 local).
TEST(PackStamp, CachedConversionAgreesWithLocaltimeAcrossZoneChanges) {
    test_support::EnvGuard env;
    for (const char* zone :
         {"UTC", "America/St_Johns", "Australia/Lord_Howe", "Asia/Kathmandu", "Europe/Berlin"}) {
        env.set("TZ", zone);
        tzset();
        std::time_t t = 347155200 + 13; // 1981-01-01 plus a little, then forward by uneven steps
        for (int i = 0; i < 200000; ++i, t += 3000 + (i % 7) * 311) {
            struct tm local {};
            localtime_r(&t, &local);
            FDATE date;
            FTIME packed;
            pack_stamp(t, &date, &packed);
            int second = local.tm_sec > 59 ? 59 : local.tm_sec;
            ASSERT_EQ(date, ((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday)
                << zone << " " << t;
            ASSERT_EQ(packed, (local.tm_hour << 11) | (local.tm_min << 5) | (second / 2))
                << zone << " " << t;
        }
    }
}

} // namespace
} // namespace vosku
