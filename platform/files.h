// The C library's file and directory services in OS/2 form: paths are OS/2 paths (drive letters,
// "\" or "/"), resolved with to_host; results are OS/2 result codes (0 success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/os2_types.h"

namespace vosku {

// The result code of the last failing sys_fopen, sys_popen (process.h) or other call of this
// layer that returns no code of its own.
APIRET sys_last_error();

// The host's description of that failure ("Permission denied", "Argument list too long"), as
// the host said it when it gave the reason, else for the code.
const char* sys_last_error_text();

// True when `path` names the null device: "NUL", "\DEV\NUL" or "/dev/null" (ASCII letters in
// any case, either separator, "nul" or "null" as the last name). Nothing of that name is looked
// up or created: opening it gives the host's null device.
bool is_null_device(const char* path);

// Opens a file. Modes as the C library's: "r", "w", "a", optionally "+", "b" or "t", "x" (fail
// with ERROR_FILE_EXISTS when the file exists), and "1" with "a": all that is written is held
// and appended with one write when the stream is closed (open_whole_append_stream). A file opened without "b" is text: what is read
// and written crosses the conversion point (transcode.h) between the host encoding and the
// process code page; with "b" the bytes pass as they are. The null device (is_null_device) opens
// the host's. The descriptor is closed in child processes. Null on failure, the reason in
// sys_last_error().
std::FILE* sys_fopen(const char* path, const char* mode);

// Closes a stream that sys_fopen gave. 0, or EOF when the last write failed, the reason
// (ERROR_DISK_FULL...) in sys_last_error().
int sys_fclose(std::FILE* stream);

// Writes `size` bytes to a stream. 0 when all of them went into the stream, otherwise the
// reason (ERROR_DISK_FULL, ERROR_ACCESS_DENIED...). Bytes still buffered can fail later:
// sys_fclose tells.
APIRET sys_fwrite(const void* data, std::size_t size, std::FILE* stream);

// Flushes a stream and tells whether everything written to it since the last call went where
// the stream leads: 0, or the reason of a failed write (ERROR_DISK_FULL, ERROR_BROKEN_PIPE,
// ERROR_ACCESS_DENIED, ERROR_NOT_READY, else ERROR_WRITE_FAULT). A write that failed before the
// flush (the C library drops the bytes it could not write) counts as well. The stream's error
// indicator is cleared, so each failure is told once. Null: 0.
APIRET sys_write_status(std::FILE* stream);

// Bytes written to a stream that its buffer still holds (null: 0).
std::size_t sys_pending_output(std::FILE* stream);

// True when a write to the stream has failed since its error indicator was last cleared.
bool sys_write_failed(std::FILE* stream);

// Clears the stream's error indicator: a failure seen before is told by no later
// sys_write_status. Null: nothing.
void sys_forget_write_failure(std::FILE* stream);

// Creates, removes a directory; removes, renames a file. ERROR_ACCESS_DENIED,
// ERROR_PATH_NOT_FOUND, ERROR_FILE_EXISTS, ERROR_DIR_NOT_EMPTY, ERROR_CURRENT_DIRECTORY... on
// failure.
APIRET sys_mkdir(const char* path);
APIRET sys_rmdir(const char* path);
APIRET sys_remove(const char* path);
APIRET sys_rename(const char* old_path, const char* new_path);

// Renames or moves a file or directory within one file system as OS/2 does, never replacing
// an entry: ERROR_FILE_EXISTS when new_path names an existing entry other than old_path itself.
// The new name's last component is taken as typed, so a change of letter case alone renames the
// entry to it. ERROR_NOT_SAME_DEVICE across file systems, ERROR_FILE_NOT_FOUND /
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER (a directory into itself).
APIRET sys_move(const char* old_path, const char* new_path);

// Changes the current directory of the drive the path names (the current drive when it names
// none), as the C library's chdir does; the current drive stays. "X:" alone changes nothing
// but checks the drive. ERROR_INVALID_DRIVE, ERROR_PATH_NOT_FOUND (also for a file),
// ERROR_ACCESS_DENIED.
[[nodiscard]] APIRET sys_chdir(const char* path);

// The same and, when the path names a drive, makes that drive current (the C library's _chdir2).
[[nodiscard]] APIRET sys_chdir_drive(const char* path);

// The current drive and directory, "C:\home\me" ("C:\" at a root); `separator` '\\' or '/'.
// ERROR_BUFFER_OVERFLOW, ERROR_PATH_NOT_FOUND as query_current_dir (drives.h).
APIRET sys_getcwd(char* buffer, std::size_t size, char separator = '\\');

// The same for any drive (either case): "X:\path". ERROR_INVALID_DRIVE for an unmapped one.
APIRET sys_getdcwd(char letter, char* buffer, std::size_t size, char separator = '\\');

// What the C library's stat tells about a path (symbolic links followed).
struct FileStatus {
    bool is_directory = false;
    bool is_regular = false;    // a regular file (also a dangling link, of size 0)
    bool is_executable = false; // a regular file the user may execute
    unsigned attributes = 0;    // OS/2 attribute bits as a directory search reports them
    std::uint64_t size = 0;
    std::time_t modified = 0;
    std::time_t accessed = 0;
    std::time_t changed = 0;
    // The file's identity: two paths with the same device and inode name the same file (both 0
    // for a dangling link).
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// Status of one path. ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE,
// ERROR_INVALID_NAME (wildcards).
APIRET sys_stat(const char* path, FileStatus& status);

// Who may change a file: the one open on a stream, or what a path names.
struct FileOwnership {
    bool owned_by_user = false;      // its owner is the user the process runs as, or root
    bool writable_by_others = false; // its group or any other user may write it
    bool writable_by_anyone = false; // every other user may write it (its group left aside)
    bool symbolic_link = false;      // the path itself is a symbolic link (asked without
                                     // following links only)
};

// The ownership of the file that `stream` has open (the file itself, not a path that may name
// another one by now). ERROR_INVALID_HANDLE for a stream without a file.
APIRET sys_fownership(std::FILE* stream, FileOwnership& ownership);

// The ownership of what the OS/2 path `path` names, looked up as sys_fopen looks it up; with
// `follow_links` false a symbolic link is asked itself (and says so). The errors of sys_stat.
APIRET sys_ownership(const char* path, bool follow_links, FileOwnership& ownership);

// The same for a host path, as a program search gives one.
APIRET host_ownership(const char* host_path, bool follow_links, FileOwnership& ownership);

// Access tests, combinable; access_exists alone tests existence.
inline constexpr int access_exists = 0;
inline constexpr int access_execute = 1;
inline constexpr int access_write = 2;
inline constexpr int access_read = 4;

// 0 when the path exists and allows every access in `mode`; ERROR_ACCESS_DENIED when it exists
// but does not; ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when it does not exist.
APIRET sys_access(const char* path, int mode);

// True when `path` (without wildcards) names an existing entry, symbolic links followed, that
// is not a directory: what sys_access(path, access_exists) and sys_stat together tell, found with
// one lookup and one status call.
bool sys_is_file(const char* path);

// True when an entry of exactly this name exists (no letter-case lookup; a symbolic link counts
// whether or not its target does).
bool sys_exists_as_typed(const char* path);

// True when `path`, looked up as sys_fopen looks it up, names an entry of any kind: a symbolic
// link counts whether or not what it names exists.
bool sys_entry_exists(const char* path);


// Finds a program as the C library's program start does: a name with a drive or directory part
// is taken as it is, any other is searched in each directory of PATH (OS/2 form, ";"-separated).
// In each place "name.exe" is tried first (unless the name ends in ".exe"), then the bare name
// ("ls.exe" finds ls); the file must be a regular file the user may execute. Writes the OS/2
// path. ERROR_FILE_NOT_FOUND, ERROR_BUFFER_OVERFLOW.
APIRET sys_search_program(const char* name, char* buffer, std::size_t size);

} // namespace vosku
