// OS/2 paths to host paths and back, the letter-case lookup, absolute paths and the argument
// conversion for host programs.
#include "platform/paths.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/find.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

using Paths = test_support::TempTree;

TEST_F(Paths, ToHostResolvesDrivesSeparatorsAndDots) {
    make_dir("a/b");
    map_d();
    ASSERT_EQ(sys_chdir("D:\\a\\b"), NO_ERROR);
    struct Case {
        const char* os2;
        std::string host;
    };
    const Case cases[] = {
        {"x", path("a/b/x")},
        {".", path("a/b")},
        {"..\\..", root},
        {"..\\..\\..\\..\\..", root}, // never above the drive root
        {"\\", root},
        {"/a//b/./", path("a/b")},
        {"D:y/z\\w", path("a/b/y/z/w")}, // drive-relative, mixed separators
        {"d:\\", root},
        {"D:", path("a/b")},
        {"C:\\usr\\.\\bin", "/usr/bin"},
        {"C:\\..\\..", "/"},
        {"C:tmp", "/tmp"}, // C: is at its root
        {"\\a\\..\\..\\b", path("b")},
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(to_host(c.os2, host), NO_ERROR) << c.os2;
        EXPECT_EQ(host, c.host) << c.os2;
    }
}

TEST_F(Paths, ToHostErrors) {
    map_d();
    std::string host = "unchanged";
    EXPECT_EQ(to_host("", host), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(to_host(nullptr, host), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(to_host("Q:\\x", host), ERROR_INVALID_DRIVE);
    EXPECT_EQ(host, "unchanged");
    std::string long_path = "D:";
    while (long_path.size() < 6000)
        long_path += "\\component";
    EXPECT_EQ(to_host(long_path.c_str(), host), ERROR_FILENAME_EXCED_RANGE);
    EXPECT_EQ(to_host_lexical(long_path.c_str(), host), ERROR_FILENAME_EXCED_RANGE);
    // ".." steps keep a long path short enough.
    std::string shrinking = "D:";
    for (int i = 0; i < 1000; ++i)
        shrinking += "\\component\\..";
    EXPECT_EQ(to_host(shrinking.c_str(), host), NO_ERROR);
    EXPECT_EQ(host, root);
}

TEST_F(Paths, FromHost) {
    make_dir("a");
    map_d();
    struct Case {
        std::string host;
        const char* os2;
    };
    const Case cases[] = {
        {"/home/me", "C:\\home\\me"},
        {"/", "C:\\"},
        {root, "D:\\"},
        {path("a"), "D:\\a"},
        {path("a/../a/./x//y/"), "D:\\a\\x\\y"},
        {"a/b", "D:\\a\\b"}, // relative to the working directory
    };
    for (const Case& c : cases) {
        std::string os2;
        EXPECT_EQ(from_host(c.host.c_str(), os2), NO_ERROR) << c.host;
        EXPECT_EQ(os2, c.os2) << c.host;
    }
    std::string os2;
    EXPECT_EQ(from_host("", os2), ERROR_PATH_NOT_FOUND);
    // Round trip through both directions.
    std::string host;
    ASSERT_EQ(to_host("D:\\a\\x", host), NO_ERROR);
    ASSERT_EQ(from_host(host.c_str(), os2), NO_ERROR);
    EXPECT_EQ(os2, "D:\\a\\x");
}

TEST_F(Paths, CaseInsensitiveLookup) {
    make_dir("OS2/Apps");
    make_file("OS2/Apps/Readme.txt");
    make_dir("both/a");
    make_dir("both/A");
    make_file("both/Xy");
    make_file("both/XY");
    make_file("both/xY");
    make_dir("\xC3\x89t\xC3\xA9"); // "Été" in UTF-8: bytes from 0x80 never fold
    map_d();
    struct Case {
        const char* os2;
        std::string host;
    };
    const Case cases[] = {
        {"os2\\apps", path("OS2/Apps")},
        {"D:\\OS2\\APPS\\", path("OS2/Apps")},
        {"os2\\apps\\NewFile.TXT", path("OS2/Apps/NewFile.TXT")},    // new names as typed
        {"missing\\apps", path("missing/apps")},                     // nothing below a miss
        {"OS2\\Apps\\README.TXT", path("OS2/Apps/Readme.txt")},      // only the last one folds
        {"os2\\apps\\readme.TXT", path("OS2/Apps/Readme.txt")},      // every one folds
        {"OS2\\Apps\\Readme.txt\\x", path("OS2/Apps/Readme.txt/x")}, // below a file
        {"both\\a", path("both/a")},                                 // exact wins
        {"both\\A", path("both/A")},
        {"both\\xy", path("both/XY")}, // several fold-equal names: byte-wise first
        {"both\\Xy", path("both/Xy")},
        {"\xC3\x89T\xC3\xA9", path("\xC3\x89t\xC3\xA9")},
        {"\xC3\xA9t\xC3\xA9", path("\xC3\xA9t\xC3\xA9")}, // é is not É
    };
    for (const Case& c : cases) {
        std::string host;
        EXPECT_EQ(to_host(c.os2, host), NO_ERROR) << c.os2;
        EXPECT_EQ(host, c.host) << c.os2;
    }
    std::string lexical;
    ASSERT_EQ(to_host_lexical("os2\\apps", lexical), NO_ERROR);
    EXPECT_EQ(lexical, path("os2/apps"));
}

TEST_F(Paths, DoubleByteCharactersKeepATrailByteWithTheValueOfBackslash) {
    const std::string hyo = "\x95\x5c"; // one character of code page 932
    make_dir(hyo);
    make_file(hyo + "/f.txt", "data");
    map_d();
    set_env("VOSKU_CODEPAGE", nullptr);
    set_env("VOSKU_CODEPAGES", "932,850");
    codepage_init();
    std::string host;
    EXPECT_EQ(to_host((hyo + "\\f.txt").c_str(), host), NO_ERROR);
    EXPECT_EQ(host, path(hyo + "/f.txt"));
    host_argument((hyo + "\\f.txt").c_str(), host);
    EXPECT_EQ(host, hyo + "/f.txt");
    ASSERT_EQ(sys_chdir(hyo.c_str()), NO_ERROR);
    char cwd[256];
    ASSERT_EQ(query_current_dir(0, cwd, sizeof cwd, '/'), NO_ERROR);
    EXPECT_EQ(std::string(cwd), "/" + hyo);
    EXPECT_EQ(std::string(::getcwd(cwd, sizeof cwd)), path(hyo)); // the host follows
    HDIR handle = HDIR_CREATE;
    FILEFINDBUF4 entry;
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst(("D:\\" + hyo + "\\f*").c_str(), &handle, 0x37, &entry, sizeof entry,
                           &count, FIL_STANDARD),
              NO_ERROR);
    EXPECT_STREQ(entry.achName, "f.txt");
    DosFindClose(handle);
    // The second byte of a character is compared exactly, even when it has a letter's value.
    make_file("\x83\x41"); // a character whose second byte is "A"
    EXPECT_EQ(to_host("D:\\\x83\x61", host), NO_ERROR);
    EXPECT_EQ(host, path("\x83\x61")); // another character: no such file
    // In a single-byte page the same byte is a separator, and a letter that folds.
    ASSERT_EQ(DosSetProcessCp(850), NO_ERROR);
    EXPECT_EQ(to_host("D:\\\x83\x61", host), NO_ERROR);
    EXPECT_EQ(host, path("\x83\x41"));
    EXPECT_EQ(to_host("D:\\\x95\x5c\\f.txt", host), NO_ERROR);
    EXPECT_EQ(host, path("\x95/f.txt"));
    set_env("VOSKU_CODEPAGES", "850,437");
    codepage_init();
}

TEST_F(Paths, AbsolutePaths) {
    make_dir("A/B");
    make_dir("OS2/Apps");
    map_d();
    ASSERT_EQ(sys_chdir("D:\\A\\B"), NO_ERROR);
    char buffer[260];
    ASSERT_EQ(sys_abspath(buffer, "..\\x", sizeof buffer), NO_ERROR);
    EXPECT_STREQ(buffer, "D:/A/x");
    ASSERT_EQ(sys_abspath(buffer, "\\os2\\apps", sizeof buffer), NO_ERROR);
    EXPECT_STREQ(buffer, "D:/os2/apps");
    ASSERT_EQ(sys_fullpath(buffer, "\\os2\\apps\\new", sizeof buffer), NO_ERROR);
    EXPECT_STREQ(buffer, "D:/OS2/Apps/new");
    ASSERT_EQ(sys_fullpath(buffer, "c:\\", sizeof buffer), NO_ERROR);
    EXPECT_STREQ(buffer, "C:/");
    char small[6];
    EXPECT_EQ(sys_abspath(small, "..\\x", sizeof small), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(sys_fullpath(buffer, "Q:x", sizeof buffer), ERROR_INVALID_DRIVE);
}

TEST_F(Paths, HostArguments) {
    make_dir("src");
    make_file("src/main.c");
    map_d();
    make_file("src/Mixed.C");
    struct Case {
        const char* word;
        std::string host;
        bool quoted = false;
    };
    const Case cases[] = {
        {"D:\\src\\main.c", path("src/main.c")},
        {"d:/src", path("src")},
        {"C:\\usr\\bin", "/usr/bin"},
        {"Q:\\x", "Q:\\x"}, // no such drive
        {"src\\main.c", "src/main.c"},
        {"src\\new.c", "src/new.c"},        // a new name in an existing directory
        {"nodir\\x.c", "nodir\\x.c"},       // not a path
        {"a\\.b", "a\\.b"},                 // a regular expression stays
        {"\\d+", "\\d+"},                   // begins with "\" and does not exist
        {"src\\main.c/x", "src\\main.c/x"}, // has "/" already
        {"-o", "-o"},
        {"", ""},
        {"SRC\\MAIN.C", "src/main.c"}, // looked up with letter case ignored
        {"src\\mixed.c", "src/Mixed.C"},
        {"Src\\new.c", "src/new.c"}, // a new name in a directory found so
        {".\\SRC\\..\\src", "./src/../src"},
        {"src\\main.c", "src/main.c", true}, // quoted: an existing entry is converted
        {"SRC\\MAIN.C", "src/main.c", true},
        {"d:\\no\\such", path("no/such"), true}, // and a word with a drive
        {"src\\.c", "src\\.c", true},            // but no new name is made up
        {"src\\new.c", "src\\new.c", true},
    };
    for (const Case& c : cases) {
        std::string out;
        host_argument(c.word, out, c.quoted);
        EXPECT_EQ(out, c.host) << c.word << (c.quoted ? " (quoted)" : "");
    }
    set_env("CMD_NOARGCONV", "1");
    std::string out;
    host_argument("D:\\src", out);
    EXPECT_EQ(out, "D:\\src");
}

TEST_F(Paths, MalformedInputGivesResultCodes) {
    make_file("file");
    map_d();
    const std::string inputs[] = {
        "",
        "\\",
        ":",
        "C",
        "Q:",
        "D:\\\\\\",
        std::string(5000, '\\'),
        std::string(5000, 'a'),
        std::string(300, 'b') + "\\x",
        "\xff\xfe\x81\\\x80",
        "..\\..\\..\\..",
        "*",
        "?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*?*x",
        "file\\*",
        "file\\..\\file",
        "D:*.*.*",
        std::string("a\tb\nc\x1b"),
    };
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 40));
        const char* text = input.c_str();
        std::string out;
        to_host(text, out);
        to_host_lexical(text, out);
        from_host(text, out);
        host_argument(text, out);
        FileStatus status;
        sys_stat(text, status);
        sys_access(text, access_read);
        FILESTATUS4 info;
        DosQueryPathInfo(text, FIL_QUERYEASIZE, &info, sizeof info);
        HDIR handle = HDIR_CREATE;
        FILEFINDBUF4 entry;
        ULONG count = 1;
        if (DosFindFirst(text, &handle, 0x37, &entry, sizeof entry, &count, FIL_QUERYEASIZE) ==
            NO_ERROR) {
            while (DosFindNext(handle, &entry, sizeof entry, &count) == NO_ERROR) {}
            EXPECT_EQ(DosFindClose(handle), NO_ERROR);
        }
        if (std::FILE* f = sys_fopen(text, "r")) sys_fclose(f);
        char small[16];
        sys_abspath(small, text, sizeof small);
        sys_fullpath(small, text, sizeof small);
        EXPECT_EQ(wildcard_match(text, "file"), wildcard_match(text, "FILE"));
    }
}

} // namespace
} // namespace vosku
