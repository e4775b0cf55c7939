// The C library's file services in OS/2 form: opening files, directories, changing directory
// with and without the drive, file status, access tests and the program search.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/find.h"
#include "platform/text_streams.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

using Files = test_support::TempTree;

std::string host_cwd() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "<error>";
}

std::string cwd(char separator = '\\') {
    char buffer[4096];
    return sys_getcwd(buffer, sizeof buffer, separator) == NO_ERROR ? buffer : "<error>";
}

TEST_F(Files, OpenInEveryMode) {
    make_dir("OS2/Apps");
    map_d();
    std::FILE* out = sys_fopen("D:\\os2\\apps\\New.TXT", "wt");
    ASSERT_NE(out, nullptr);
    std::fputs("line\n", out);
    EXPECT_EQ(::fcntl(fileno(out), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << "kept out of children";
    EXPECT_EQ(sys_fclose(out), 0);
    EXPECT_EQ(read_file(path("OS2/Apps/New.TXT")), "line\n");

    std::FILE* append = sys_fopen("os2/apps/new.txt", "a");
    ASSERT_NE(append, nullptr);
    std::fputs("more\n", append);
    sys_fclose(append);
    std::FILE* in = sys_fopen("OS2\\APPS\\NEW.TXT", "rb");
    ASSERT_NE(in, nullptr);
    char buffer[32] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, in), 10u);
    EXPECT_STREQ(buffer, "line\nmore\n");
    sys_fclose(in);

    struct Case {
        const char* path;
        const char* mode;
        APIRET rc;
    };
    const Case failures[] = {
        {"os2\\apps\\new.txt", "wx", ERROR_FILE_EXISTS},
        {"missing.txt", "r", ERROR_FILE_NOT_FOUND},
        {"nodir\\x.txt", "w", ERROR_PATH_NOT_FOUND},
        {"os2", "r", ERROR_ACCESS_DENIED},
        {"Q:\\x", "r", ERROR_INVALID_DRIVE},
        {"", "r", ERROR_PATH_NOT_FOUND},
        {"x", "q", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : failures) {
        EXPECT_EQ(sys_fopen(c.path, c.mode), nullptr) << c.path;
        EXPECT_EQ(sys_last_error(), c.rc) << c.path;
    }
    EXPECT_EQ(sys_fclose(nullptr), EOF);
}

// The null device by its OS/2 and host names takes what is written and gives nothing to read;
// no file of that name appears (D:, the current drive, maps the tree, which has a "dev").
TEST_F(Files, NullDeviceByItsNames) {
    map_d();
    make_dir("dev");
    for (const char* name :
         {"nul", "NUL", "Nul", "\\dev\\nul", "/DEV/NUL", "/dev/null", "\\dev/null"}) {
        EXPECT_TRUE(is_null_device(name)) << name;
        std::FILE* out = sys_fopen(name, "w");
        ASSERT_NE(out, nullptr) << name;
        std::fputs("gone\n", out);
        EXPECT_EQ(sys_fclose(out), 0) << name;
        std::FILE* in = sys_fopen(name, "r");
        ASSERT_NE(in, nullptr) << name;
        EXPECT_EQ(std::fgetc(in), EOF) << name;
        sys_fclose(in);
    }
    for (const char* made : {"nul", "NUL", "Nul", "dev/nul", "dev/NUL", "dev/null"})
        EXPECT_FALSE(std::filesystem::exists(path(made))) << made;
    for (const char* name : {"", "nul.txt", "nu", "null", "dev\\nul", "\\dev\\nulx", "\\de\\nul",
                             "\\dev", "c:nul", "x\\nul"})
        EXPECT_FALSE(is_null_device(name)) << name;
}

// More files open at once than the streams' shared buffers, written in turns past a buffer's
// size, closed out of order and opened again: no stream's bytes end up in another's file.
TEST_F(Files, ManyStreamsOpenAtOnceKeepTheirOwnBytes) {
    constexpr int files = 7;
    for (int round = 0; round < 2; ++round) {
        std::FILE* streams[files];
        for (int i = 0; i < files; ++i) {
            std::string name = "many" + std::to_string(i) + ".txt";
            streams[i] = sys_fopen(name.c_str(), round == 0 ? "w" : "a");
            ASSERT_NE(streams[i], nullptr) << name;
        }
        for (int turn = 0; turn < 3000; ++turn)
            for (int k = 0; k < files; ++k) {
                int i = (k + turn) % files;
                std::fputc('a' + i, streams[i]);
            }
        for (int i : {3, 0, 6, 1, 5, 2, 4})
            EXPECT_EQ(sys_fclose(streams[i]), 0);
    }
    for (int i = 0; i < files; ++i)
        EXPECT_EQ(read_file(path("many" + std::to_string(i) + ".txt")),
                  std::string(6000, static_cast<char>('a' + i)))
            << i;
}

TEST_F(Files, DirectoriesFilesAndRenames) {
    map_d();
    EXPECT_EQ(sys_mkdir("New\\"), NO_ERROR);
    EXPECT_TRUE(std::filesystem::is_directory(path("New")));
    EXPECT_EQ(sys_mkdir("new"), ERROR_FILE_EXISTS); // the lookup finds "New"
    EXPECT_EQ(sys_mkdir("a\\b"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(sys_mkdir("D:\\"), ERROR_ACCESS_DENIED);
    make_file("New/file");
    EXPECT_EQ(sys_rmdir("new"), ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(sys_rename("new\\FILE", "new\\renamed"), NO_ERROR);
    EXPECT_EQ(sys_remove("new\\Renamed"), NO_ERROR);
    EXPECT_EQ(sys_remove("new\\Renamed"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sys_remove("new"), ERROR_ACCESS_DENIED);
    ASSERT_EQ(sys_chdir("new"), NO_ERROR);
    EXPECT_EQ(sys_rmdir("D:\\new"), ERROR_CURRENT_DIRECTORY);
    ASSERT_EQ(sys_chdir(".."), NO_ERROR);
    EXPECT_EQ(sys_rmdir("D:\\new"), NO_ERROR);
    EXPECT_EQ(sys_rmdir("new"), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, ChangeDirectoryWithAndWithoutTheDrive) {
    make_dir("OS2/Apps");
    make_file("file");
    map_d();
    ASSERT_EQ(set_current_drive('C'), NO_ERROR);
    EXPECT_EQ(cwd(), "C:\\");
    // The C library's chdir changes the directory of the named drive only.
    ASSERT_EQ(sys_chdir("D:os2\\apps"), NO_ERROR);
    EXPECT_EQ(current_drive(), 'C');
    EXPECT_EQ(host_cwd(), "/");
    char buffer[256];
    ASSERT_EQ(sys_getdcwd('d', buffer, sizeof buffer), NO_ERROR);
    EXPECT_STREQ(buffer, "D:\\OS2\\Apps"); // on-disk case
    ASSERT_EQ(sys_getdcwd('D', buffer, sizeof buffer, '/'), NO_ERROR);
    EXPECT_STREQ(buffer, "D:/OS2/Apps");
    // _chdir2 also makes the drive current, and the host follows.
    ASSERT_EQ(sys_chdir_drive("D:.."), NO_ERROR);
    EXPECT_EQ(current_drive(), 'D');
    EXPECT_EQ(cwd(), "D:\\OS2");
    EXPECT_EQ(cwd('/'), "D:/OS2");
    EXPECT_EQ(host_cwd(), path("OS2"));
    ASSERT_EQ(sys_chdir("apps"), NO_ERROR); // the current drive: the host follows too
    EXPECT_EQ(host_cwd(), path("OS2/Apps"));
    ASSERT_EQ(sys_chdir_drive("C:"), NO_ERROR);
    EXPECT_EQ(host_cwd(), "/");

    struct Case {
        const char* path;
        APIRET rc;
    };
    const Case failures[] = {
        {"D:\\missing", ERROR_PATH_NOT_FOUND},
        {"D:\\file", ERROR_PATH_NOT_FOUND},
        {"Q:\\", ERROR_INVALID_DRIVE},
        {"Q:", ERROR_INVALID_DRIVE},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : failures) {
        EXPECT_EQ(sys_chdir(c.path), c.rc) << c.path;
        EXPECT_EQ(sys_chdir_drive(c.path), c.rc) << c.path;
    }
    EXPECT_EQ(current_drive(), 'C');
    EXPECT_EQ(sys_getdcwd('q', buffer, sizeof buffer), ERROR_INVALID_DRIVE);
    EXPECT_EQ(sys_getdcwd('1', buffer, sizeof buffer), ERROR_INVALID_DRIVE);
    char small[5];
    EXPECT_EQ(sys_getdcwd('D', small, sizeof small), ERROR_BUFFER_OVERFLOW);
}

// sys_is_file answers as the existence test and the status together did, for each kind of entry.
TEST_F(Files, IsFileAgreesWithAccessAndStatus) {
    make_file("Plain.txt");
    make_file("star*");
    make_dir("dir");
    ASSERT_EQ(::symlink("Plain.txt", path("link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", path("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("dir", path("dirlink").c_str()), 0);
    map_d();
    for (const char* name : {"Plain.txt", "PLAIN.TXT", "D:\\plain.txt", "star*", "star?", "dir",
                             "link", "dangling", "dirlink", "missing", "missing\\x", "Q:\\x"}) {
        FileStatus status;
        bool both = sys_access(name, access_exists) == NO_ERROR &&
                    sys_stat(name, status) == NO_ERROR && !status.is_directory;
        EXPECT_EQ(sys_is_file(name), both) << name;
    }
    EXPECT_TRUE(sys_is_file("plain.TXT"));
    EXPECT_FALSE(sys_is_file(nullptr));
}

TEST_F(Files, StatusAndAccess) {
    make_file("file", "12345");
    make_dir("dir");
    ASSERT_EQ(::symlink("nowhere", path("dangling").c_str()), 0);
    int fd = ::open(path("big").c_str(), O_CREAT | O_WRONLY, 0755);
    ASSERT_EQ(::ftruncate(fd, 6ll << 30), 0);
    ::close(fd);
    map_d();
    FileStatus status;
    ASSERT_EQ(sys_stat("FILE", status), NO_ERROR);
    EXPECT_TRUE(status.is_regular);
    EXPECT_FALSE(status.is_executable);
    EXPECT_EQ(status.size, 5u);
    ASSERT_EQ(sys_stat("big", status), NO_ERROR);
    EXPECT_EQ(status.size, 6ull << 30);
    EXPECT_TRUE(status.is_executable);
    ASSERT_EQ(sys_stat("dir", status), NO_ERROR);
    EXPECT_TRUE(status.is_directory);
    EXPECT_EQ(status.attributes, FILE_DIRECTORY);
    ASSERT_EQ(sys_stat("dangling", status), NO_ERROR);
    EXPECT_TRUE(status.is_regular);
    EXPECT_EQ(status.size, 0u);
    ASSERT_EQ(sys_stat("D:\\", status), NO_ERROR);
    EXPECT_TRUE(status.is_directory);
    EXPECT_EQ(sys_stat("missing", status), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sys_stat("missing\\x", status), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(sys_stat("file\\x", status), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(sys_stat("*", status), ERROR_INVALID_NAME);

    EXPECT_EQ(sys_access("file", access_exists), NO_ERROR);
    EXPECT_EQ(sys_access("file", access_read | access_write), NO_ERROR);
    EXPECT_EQ(sys_access("file", access_execute), ERROR_ACCESS_DENIED);
    EXPECT_EQ(sys_access("big", access_execute), NO_ERROR);
    EXPECT_EQ(sys_access("missing", access_exists), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sys_access("Q:\\x", access_exists), ERROR_INVALID_DRIVE);
}

TEST_F(Files, OwnershipOfAnOpenFile) {
    make_file("mine", "x");
    std::FILE* f = std::fopen(path("mine").c_str(), "r");
    ASSERT_NE(f, nullptr);
    struct Mode {
        mode_t mode;
        bool writable_by_others;
    };
    for (const Mode m : {Mode{0644, false}, Mode{0600, false}, Mode{0664, true}, Mode{0646, true},
                         Mode{0622, true}}) {
        ASSERT_EQ(::chmod(path("mine").c_str(), m.mode), 0);
        FileOwnership ownership;
        ASSERT_EQ(sys_fownership(f, ownership), NO_ERROR);
        EXPECT_TRUE(ownership.owned_by_user) << std::oct << m.mode;
        EXPECT_EQ(ownership.writable_by_others, m.writable_by_others) << std::oct << m.mode;
    }
    // The open file is asked, not the path: a file put in its place later changes nothing.
    ASSERT_EQ(::chmod(path("mine").c_str(), 0644), 0);
    ASSERT_EQ(::rename(path("mine").c_str(), path("moved").c_str()), 0);
    make_file("mine", "y");
    ASSERT_EQ(::chmod(path("mine").c_str(), 0666), 0);
    FileOwnership ownership;
    ASSERT_EQ(sys_fownership(f, ownership), NO_ERROR);
    EXPECT_FALSE(ownership.writable_by_others);
    if (::geteuid() == 0) { // only root can give a file away
        ASSERT_EQ(::fchown(fileno(f), 12345, 12345), 0);
        ASSERT_EQ(sys_fownership(f, ownership), NO_ERROR);
        EXPECT_FALSE(ownership.owned_by_user);
    }
    std::fclose(f);
    EXPECT_EQ(sys_fownership(nullptr, ownership), ERROR_INVALID_HANDLE);
}

// A converting stream (what sys_fopen gives for text in a UTF-8 locale) has no descriptor the C
// library knows of; its ownership is the same as the plain stream's.
TEST_F(Files, OwnershipOfAConvertingStream) {
    make_file("text", "x");
    for (const mode_t mode : {mode_t{0644}, mode_t{0664}}) {
        ASSERT_EQ(::chmod(path("text").c_str(), mode), 0);
        const int fd = ::open(path("text").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::FILE* converting = open_text_stream(fd, "r", true);
        ASSERT_NE(converting, nullptr);
        ASSERT_EQ(::fileno(converting), -1) << "the fault needs a stream without a descriptor";
        FileOwnership ownership;
        ASSERT_EQ(sys_fownership(converting, ownership), NO_ERROR) << std::oct << mode;
        EXPECT_TRUE(ownership.owned_by_user);
        EXPECT_EQ(ownership.writable_by_others, mode == 0664) << std::oct << mode;
        std::fclose(converting);
    }
}

TEST_F(Files, ProgramSearchAlongPath) {
    make_dir("bin");
    make_dir("other");
    for (const char* name : {"bin/tool", "bin/both.exe", "bin/both", "other/plain", "other/ls"})
        make_file(name, "#!/bin/sh\n");
    for (const char* name : {"bin/tool", "bin/both.exe", "bin/both", "other/ls"})
        ::chmod(path(name).c_str(), 0755);
    map_d();
    set_env("PATH", "D:\\bin\\;;D:\\missing;D:\\other");
    struct Case {
        const char* name;
        const char* found; // null: not found
    };
    const Case cases[] = {
        {"tool", "D:\\bin\\tool"},
        {"TOOL.EXE", "D:\\bin\\tool"}, // ".exe" tried, then the bare name
        {"both", "D:\\bin\\both.exe"}, // ".exe" first
        {"ls.exe", "D:\\other\\ls"},
        {"plain", nullptr},                 // not executable
        {"D:\\bin\\tool", "D:\\bin\\tool"}, // a path is not searched
        {"bin\\tool.exe", "D:\\bin\\tool"},
        {"ls\\", nullptr},
        {"nothing", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        char buffer[256];
        APIRET rc = sys_search_program(c.name, buffer, sizeof buffer);
        if (c.found == nullptr) {
            EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND) << c.name;
        } else {
            EXPECT_EQ(rc, NO_ERROR) << c.name;
            EXPECT_STREQ(buffer, c.found) << c.name;
        }
    }
    char small[8];
    EXPECT_EQ(sys_search_program("tool", small, sizeof small), ERROR_BUFFER_OVERFLOW);
}

// sys_move renames as OS/2 does: never over another entry, a change of letter case alone to the
// spelling typed, directories too, and the reason when the new place is missing.
TEST_F(Files, MoveNeverReplacesAndKeepsTheTypedName) {
    make_file("a.txt", "a");
    make_file("b.txt", "b");
    make_dir("dir/inner");
    EXPECT_EQ(sys_move("A.TXT", "b.txt"), ERROR_FILE_EXISTS);
    EXPECT_EQ(read_file(path("b.txt")), "b");
    EXPECT_EQ(sys_move("a.txt", "B.TXT"), ERROR_FILE_EXISTS) << "b.txt under another spelling";
    EXPECT_EQ(sys_move("a.txt", "A.Txt"), NO_ERROR);
    EXPECT_TRUE(sys_exists_as_typed(path("A.Txt").c_str()));
    EXPECT_FALSE(sys_exists_as_typed(path("a.txt").c_str()));
    EXPECT_EQ(sys_move("a.txt", "A.Txt"), NO_ERROR) << "already so";
    EXPECT_EQ(sys_move("a.txt", "DIR\\moved.txt"), NO_ERROR);
    EXPECT_EQ(read_file(path("dir/moved.txt")), "a");
    EXPECT_EQ(sys_move("dir", "Renamed"), NO_ERROR);
    EXPECT_TRUE(std::filesystem::is_directory(path("Renamed/inner")));
    EXPECT_EQ(sys_move("renamed", "renamed\\inner\\x"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(sys_move("nosuch", "x"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sys_move("b.txt", "nodir\\x"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(sys_move("b.txt", "C:\\"), ERROR_ACCESS_DENIED);
}

// A write that does not fit is told by sys_fwrite or, for buffered bytes, by sys_fclose.
TEST_F(Files, FullDiskWritesAreReported) {
    std::FILE* full = sys_fopen("C:\\dev\\full", "wb");
    ASSERT_NE(full, nullptr);
    std::string block(1 << 16, 'x'); // more than a buffer: written at once
    EXPECT_EQ(sys_fwrite(block.data(), block.size(), full), ERROR_DISK_FULL);
    sys_fclose(full);
    full = sys_fopen("C:\\dev\\full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(sys_fwrite("x", 1, full), NO_ERROR); // kept in the buffer
    EXPECT_NE(sys_fclose(full), 0);
    EXPECT_EQ(sys_last_error(), ERROR_DISK_FULL);
    EXPECT_EQ(sys_fwrite("x", 1, nullptr), ERROR_INVALID_HANDLE);
}

// The C library drops the bytes of a write that failed, so the flush after it succeeds: the
// failure is still told, with its reason, once; and by sys_fclose too.
TEST_F(Files, WriteStatusTellsAFailureSeenBeforeTheFlush) {
    std::FILE* full = sys_fopen("C:\\dev\\full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(sys_write_status(full), NO_ERROR);
    std::fputs("buffered", full);
    EXPECT_EQ(sys_write_status(full), ERROR_DISK_FULL);
    EXPECT_EQ(sys_write_status(full), NO_ERROR); // told once
    const std::string block(1 << 16, 'x');
    std::fwrite(block.data(), 1, block.size(), full); // written at once, nothing left to flush
    EXPECT_EQ(sys_write_status(full), ERROR_DISK_FULL);
    std::fwrite(block.data(), 1, block.size(), full);
    EXPECT_NE(sys_fclose(full), 0);
    EXPECT_EQ(sys_last_error(), ERROR_DISK_FULL);
    EXPECT_EQ(sys_write_status(nullptr), NO_ERROR);

    std::FILE* file = sys_fopen("written.txt", "w");
    ASSERT_NE(file, nullptr);
    std::fputs("text", file);
    EXPECT_EQ(sys_write_status(file), NO_ERROR);
    EXPECT_EQ(sys_fclose(file), 0);
}

TEST_F(Files, PendingOutputAndAFailureAreToldWithoutAFlush) {
    std::FILE* full = sys_fopen("C:\\dev\\full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(sys_pending_output(full), 0u);
    std::fputs("held", full);
    EXPECT_EQ(sys_pending_output(full), 4u);
    EXPECT_FALSE(sys_write_failed(full)); // nothing has gone out yet
    const std::string block(1 << 16, 'x');
    std::fwrite(block.data(), 1, block.size(), full);
    EXPECT_TRUE(sys_write_failed(full));
    sys_forget_write_failure(full);
    EXPECT_FALSE(sys_write_failed(full));
    std::fclose(full);
    EXPECT_EQ(sys_pending_output(nullptr), 0u);
    EXPECT_FALSE(sys_write_failed(nullptr));
    sys_forget_write_failure(nullptr);
}

} // namespace
} // namespace vosku
