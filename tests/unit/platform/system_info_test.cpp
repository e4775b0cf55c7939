// Executable types, the information blocks and the version the shell is told.
#include "platform/system_info.h"

#include <sys/stat.h>

#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

using SystemInfo = test_support::TempTree;

TEST_F(SystemInfo, ApplicationTypes) {
    make_file("script", "#!/bin/sh\n");
    ::chmod(path("script").c_str(), 0755);
    make_file("data");
    map_d();
    set_env("PATH", "C:\\bin;D:\\");
    struct Case {
        const char* name;
        APIRET rc;
        ULONG flags;
    };
    const Case cases[] = {
        {"sh", NO_ERROR, 2},
        {"sh.exe", NO_ERROR, 2},
        {"script", NO_ERROR, 2},
        {"D:\\script", NO_ERROR, 2},
        {"D:\\data", ERROR_INVALID_EXE_SIGNATURE, 0},
        {"nothing", ERROR_FILE_NOT_FOUND, 0},
        {"", ERROR_FILE_NOT_FOUND, 0},
    };
    for (const Case& c : cases) {
        ULONG flags = 99;
        EXPECT_EQ(DosQueryAppType(c.name, &flags), c.rc) << c.name;
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

// A program in the current directory is found before PATH is searched, as cmd.exe finds it.
TEST_F(SystemInfo, ApplicationTypeLooksInTheCurrentDirectoryFirst) {
    make_program("here", "#!/bin/sh\n");
    make_file("plain");
    set_env("PATH", "C:\\nowhere");
    ULONG flags = 99;
    EXPECT_EQ(DosQueryAppType("here", &flags), NO_ERROR);
    EXPECT_EQ(flags, 2u);
    EXPECT_EQ(DosQueryAppType("plain", &flags), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(flags, 0u);
}

TEST_F(SystemInfo, InformationBlocksAndVersion) {
    PIB* process = nullptr;
    TIB* thread = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(&thread, &process), NO_ERROR);
    ASSERT_NE(process, nullptr);
    ASSERT_NE(thread, nullptr);
    process->pib_ultype = 3;
    PIB* again = nullptr;
    ASSERT_EQ(DosGetInfoBlocks(nullptr, &again), NO_ERROR);
    EXPECT_EQ(again->pib_ultype, 3u);
    EXPECT_EQ(DosError(0), NO_ERROR);
    EXPECT_TRUE(running_under_os2());
    EXPECT_EQ(os_major_version(), 20);
    EXPECT_EQ(os_minor_version(), 45);
}

} // namespace
} // namespace vosku
