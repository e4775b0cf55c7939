// The C library's file and directory services in OS/2 form.
#include "platform/files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/drive_state.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/find.h"
#include "platform/host_errors.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"
#include "platform/program_search.h"
#include "platform/state_registry.h"
#include "platform/text_streams.h"
#include "platform/transcode.h"

namespace vosku {
namespace {

// Carries out file and directory requests given as OS/2 paths with host calls and answers in OS/2
// error codes. A path first becomes a host path through resolve_path(), the host call acts on
// that, and a failing errno is turned into an OS/2 code, mostly by failure(). sys_fopen and
// sys_fclose leave that code in the last error instead of returning it. Both share a small pool of
// static buffers, so a stream from sys_fopen has to be closed with sys_fclose for its buffer to
// become free again. Directory changes keep the host's working directory and the directory
// remembered for each drive in step.
APIRET resolve(const char* path, ResolvedPath& out) {
    return resolve_path(path, true, out);
}

// ERROR_PATH_NOT_FOUND when the directory that should hold `host` is missing, else `missing`.
APIRET missing_code(const std::string& host, APIRET missing) {
    // For "/a/b/c" the directory tested is "/a/b". A name directly under "/" needs no test, since
    // its parent is there.
    std::size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash == 0) return missing;
    struct stat info;
    std::string parent = host.substr(0, slash);
    if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return ERROR_PATH_NOT_FOUND;
    return missing;
}

// The host gives ENOENT both for a missing file and for a missing directory on the way to it,
// while OS/2 has a code for each, so that one error is looked into further. `missing` is what a
// missing last component means to the caller: file not found by default, path not found for
// directory calls. Pass errno before another call can change it.
APIRET failure(int error, const std::string& host, APIRET missing = ERROR_FILE_NOT_FOUND) {
    if (error == ENOENT) return missing_code(host, missing);
    return api_from_errno(error, missing);
}

// The reason of a failed write. Only the errors a write gives are taken: the value may have been
// left by a write some calls before, and anything else in errno is not its reason.
APIRET write_failure(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE:
    case EROFS:
    case EIO:
    case ENXIO:
        return api_from_errno(error);
    default:
        return ERROR_WRITE_FAULT;
    }
}

// Buffers for the regular files sys_fopen opens: a redirection opens and closes its file for
// every statement, and the C library would allocate a new buffer (after a status call) for each.
// A stream keeps its buffer until sys_fclose; when all are taken the library's own is used.
constexpr std::size_t stream_buffer_size = 4096;
// A null `stream` marks the buffer as free. The bytes must outlive the stream, which is why they
// are static and not local to the opener.
struct StreamBuffer {
    std::FILE* stream;
    char bytes[stream_buffer_size];
};
// The file's record.
StreamBuffer stream_buffers[4];

// Nothing to put back: a buffer is free exactly when no stream holds it, as at load, and a
// stream still open keeps its own (in a forked child, the parent's streams).
void reset_stream_buffers() {}

const StateRecord buffers_record("platform/files", StateScope::platform, reset_stream_buffers);

// Gives a newly opened regular file one of the buffers, of the size the library would choose
// (the file system's block size), when that size fits.
void give_buffer(std::FILE* stream, const struct stat& info) {
    // The block size is also the length given to setvbuf below, so it must be above zero and no
    // larger than the array: 4096 or 512 is accepted, 65536 leaves the stream with the library's
    // own buffer.
    if (!S_ISREG(info.st_mode) || info.st_blksize <= 0 ||
        static_cast<std::size_t>(info.st_blksize) > stream_buffer_size)
        return;
    for (StreamBuffer& buffer : stream_buffers) {
        if (buffer.stream != nullptr) continue;
        // setvbuf has to come before the first read or write on the stream. The buffer is marked
        // as taken only when the library accepted it; otherwise it stays free for the next stream.
        if (std::setvbuf(stream, buffer.bytes, _IOFBF, static_cast<std::size_t>(info.st_blksize)) ==
            0)
            buffer.stream = stream;
        return;
    }
}

bool has_wildcard(const char* text) {
    return std::strpbrk(text, "*?") != nullptr;
}

// The directory of a resolved path relative to its drive root as a drive's current directory is
// kept: host text with "\" separators ("\" or "\a\b").
std::string drive_relative(const ResolvedPath& path) {
    // With a root_length of 6, the host path "/mnt/c/a/b" leaves "/a/b" and becomes "\a\b". The
    // root itself is answered apart, because a drive's directory is written "\" there and not as
    // an empty text.
    if (path.at_root) return "\\";
    std::string rest = path.host.substr(path.root_length);
    for (char& c : rest)
        if (c == '/') c = '\\';
    return rest;
}

// Checks everything that can be checked before any state changes. With `change_drive` false, a
// path on another drive only changes the directory remembered for that drive, and the process
// stays where it is; with true, the drive becomes current as well.
APIRET change_directory(const char* path, bool change_drive) {
    if (path == nullptr || *path == '\0') return ERROR_PATH_NOT_FOUND;
    ResolvedPath resolved;
    APIRET rc = resolve(path, resolved);
    if (rc != NO_ERROR) return rc;
    struct stat info;
    if (::stat(resolved.host.c_str(), &info) != 0)
        return failure(errno, resolved.host, ERROR_PATH_NOT_FOUND);
    if (!S_ISDIR(info.st_mode)) return ERROR_PATH_NOT_FOUND;
    bool becomes_current = change_drive || resolved.drive == current_drive();
    if (becomes_current) {
        // The host's working directory follows the current drive only. For another drive no chdir
        // happens, so the right to enter the directory is tested with access() instead; without
        // that, a directory that cannot be entered would be remembered and accepted.
        if (::chdir(resolved.host.c_str()) != 0)
            return failure(errno, resolved.host, ERROR_PATH_NOT_FOUND);
    } else if (::access(resolved.host.c_str(), X_OK) != 0) {
        return failure(errno, resolved.host, ERROR_PATH_NOT_FOUND);
    }
    if (becomes_current && resolved.drive != current_drive()) {
        // The new directory is recorded before the drive is made current, so that the drive
        // already has it when the switch is made.
        set_drive_directory(resolved.drive, drive_relative(resolved));
        rc = set_current_drive(resolved.drive);
        if (rc != NO_ERROR) return rc;
    } else {
        set_drive_directory(resolved.drive, drive_relative(resolved));
    }
    return NO_ERROR;
}

// Writes the drive, a colon and the drive's directory. `letter` is 0 for the current drive or an
// ASCII letter of either case.
APIRET write_cwd(char letter, char* buffer, std::size_t size, char separator) {
    // Three bytes are the least that hold a drive letter, a colon and the ending null; the check
    // also keeps `size - 2` below from wrapping round.
    if (buffer == nullptr || size < 3) return ERROR_BUFFER_OVERFLOW;
    // Clearing bit 0x20 makes an ASCII letter upper case: 'c' (0x63) becomes 'C' (0x43). It is
    // right for letters only, which sys_getdcwd checks first.
    char drive = letter == 0 ? current_drive() : static_cast<char>(letter & ~0x20);
    if (!drive_exists(drive)) return ERROR_INVALID_DRIVE;
    buffer[0] = drive;
    buffer[1] = ':';
    return query_current_dir(drive, buffer + 2, size - 2, separator);
}

} // namespace

// Accepts "nul" alone, and "nul" or "null" after a "dev" directory at the root, with either
// separator and in any letter case. The whole text must match, so "nul.txt", "null" alone and
// "c:\nul" are ordinary names.
bool is_null_device(const char* path) {
    if (path == nullptr) return false;
    // Steps `text` over `word` (lower case) when it begins with it, ASCII letters folded.
    auto take = [](const char*& text, const char* word) {
        const char* p = text;
        for (; *word != '\0'; ++p, ++word) {
            // The end of the text differs from every letter of the word, so a text shorter than
            // the word stops here and nothing is read past its end.
            char c = *p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p;
            if (c != *word) return false;
        }
        text = p;
        return true;
    };
    // `text` is a copy, so a failed try leaves the caller's pointer in place. For "/dev/null" the
    // first try takes "nul", finds an "l" left over and fails, and the second starts again at the
    // same "n".
    auto is_name = [&take](const char* text, const char* word) {
        return take(text, word) && *text == '\0';
    };
    auto is_separator = [](char c) { return c == '\\' || c == '/'; };
    const char* p = path;
    if (!is_separator(*p)) return is_name(p, "nul");
    ++p;
    if (!take(p, "dev") || !is_separator(*p)) return false;
    ++p;
    return is_name(p, "nul") || is_name(p, "null");
}

std::FILE* sys_fopen(const char* path, const char* mode) {
    if (mode == nullptr || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ResolvedPath resolved;
    if (is_null_device(path)) {
        resolved.host = "/dev/null";
    } else if (APIRET rc = resolve(path, resolved); rc != NO_ERROR) {
        set_last_error(rc);
        return nullptr;
    }
    char host_mode[8];
    std::size_t n = 0;
    host_mode[n++] = mode[0];
    bool plus = false, exclusive = false, binary = false, whole = false;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+') plus = true;
        if (*m == 'x') exclusive = true;
        if (*m == 'b') binary = true;
        if (*m == '1') whole = mode[0] == 'a' && !plus;
    }
    if (plus) host_mode[n++] = '+';
    std::size_t stream_mode_length = n;
    if (exclusive && mode[0] == 'w') host_mode[n++] = 'x';
    host_mode[n++] = 'e';
    host_mode[n] = '\0';
    std::FILE* stream = nullptr;
    if (whole) {
        int fd = ::open(resolved.host.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd >= 0) {
            stream = open_whole_append_stream(fd, !binary && transcoding_possible());
            if (stream == nullptr) ::close(fd);
        }
    } else if (!binary && transcoding_possible()) {
        // Text crosses the conversion point: the stream converts at the descriptor.
        int flags = (plus ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY) | O_CLOEXEC;
        if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC | (exclusive ? O_EXCL : 0);
        if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
        int fd = ::open(resolved.host.c_str(), flags, 0666);
        if (fd >= 0) {
            host_mode[stream_mode_length] = '\0';
            stream = open_text_stream(fd, host_mode, true);
            if (stream == nullptr) ::close(fd);
        }
    } else {
        stream = std::fopen(resolved.host.c_str(), host_mode);
    }
    if (stream == nullptr) {
        set_last_error(failure(errno, resolved.host));
        return nullptr;
    }
    struct stat info;
    if (::fstat(sys_fileno(stream), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            std::fclose(stream);
            set_last_error(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        give_buffer(stream, info);
    }
    return stream;
}

// Reports a failure once: each failing path clears the error indicator, so the next call gives
// NO_ERROR unless another write has failed. A null stream has nothing to report.
APIRET sys_write_status(std::FILE* stream) {
    if (stream == nullptr) return NO_ERROR;
    // A write that failed before leaves its reason in errno and the stream's error indicator;
    // the library has dropped its bytes, so the flush below succeeds.
    const int earlier = errno;
    errno = 0;
    if (std::fflush(stream) != 0) {
        const int error = errno;
        std::clearerr(stream);
        return write_failure(error);
    }
    // The flush ran with errno at zero so that its own error could be told from an older one; the
    // older value is needed again below.
    errno = earlier; // still the reason, should another stream's failure be asked for next
    if (!std::ferror(stream)) return NO_ERROR;
    std::clearerr(stream);
    return write_failure(earlier);
}

std::size_t sys_pending_output(std::FILE* stream) {
    return stream != nullptr ? __fpending(stream) : 0;
}

bool sys_write_failed(std::FILE* stream) {
    return stream != nullptr && std::ferror(stream) != 0;
}

void sys_forget_write_failure(std::FILE* stream) {
    if (stream != nullptr) std::clearerr(stream);
}

// Closes the stream even when its output could not be written, and returns EOF with the reason in
// the last error.
int sys_fclose(std::FILE* stream) {
    if (stream == nullptr) return EOF;
    // Asked before fclose, because the error indicator goes away with the stream.
    const APIRET written = sys_write_status(stream);
    int result = std::fclose(stream);
    if (written != NO_ERROR) {
        set_last_error(written);
        result = EOF;
    } else if (result != 0) {
        set_last_error(api_from_errno(errno, ERROR_GEN_FAILURE));
    }
    // The buffer is released only after fclose, which may still use it. The pointer is merely
    // compared here, not followed; a stream on the library's own buffer matches none.
    for (StreamBuffer& buffer : stream_buffers)
        if (buffer.stream == stream) {
            buffer.stream = nullptr;
            break;
        }
    return result;
}

APIRET sys_fwrite(const void* data, std::size_t size, std::FILE* stream) {
    if (stream == nullptr) return ERROR_INVALID_HANDLE;
    if (size == 0) return NO_ERROR;
    // Cleared so that an error left by some earlier call is not taken as the reason for a short
    // write. Success means only that the stream took the bytes; if they were buffered, a failure
    // can still show up in sys_write_status or sys_fclose.
    errno = 0;
    if (std::fwrite(data, 1, size, stream) == size) return NO_ERROR;
    return errno != 0 ? api_from_errno(errno, ERROR_GEN_FAILURE) : ERROR_GEN_FAILURE;
}

APIRET sys_mkdir(const char* path) {
    ResolvedPath resolved;
    APIRET rc = resolve(path, resolved);
    if (rc != NO_ERROR) return rc;
    if (resolved.at_root) return ERROR_ACCESS_DENIED;
    if (::mkdir(resolved.host.c_str(), 0777) != 0)
        return failure(errno, resolved.host, ERROR_PATH_NOT_FOUND);
    return NO_ERROR;
}

APIRET sys_rmdir(const char* path) {
    ResolvedPath resolved;
    APIRET rc = resolve(path, resolved);
    if (rc != NO_ERROR) return rc;
    if (resolved.at_root) return ERROR_ACCESS_DENIED;
    const std::string& cwd = host_working_directory();
    // The host would remove the directory the process stands in, so OS/2's refusal has to be made
    // here.
    if (cwd == resolved.host) return ERROR_CURRENT_DIRECTORY;
    if (::rmdir(resolved.host.c_str()) != 0)
        return failure(errno, resolved.host, ERROR_PATH_NOT_FOUND);
    return NO_ERROR;
}

APIRET sys_remove(const char* path) {
    ResolvedPath resolved;
    APIRET rc = resolve(path, resolved);
    if (rc != NO_ERROR) return rc;
    struct stat info;
    // lstat looks at the entry itself, so a link to a directory is removed as a link while a real
    // directory is refused. If lstat fails, unlink below meets the problem and gives the code.
    if (::lstat(resolved.host.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return ERROR_ACCESS_DENIED;
    if (::unlink(resolved.host.c_str()) != 0) return failure(errno, resolved.host);
    return NO_ERROR;
}

APIRET sys_rename(const char* old_path, const char* new_path) {
    ResolvedPath from, to;
    APIRET rc = resolve(old_path, from);
    if (rc == NO_ERROR) rc = resolve(new_path, to);
    if (rc != NO_ERROR) return rc;
    // The host's rename replaces a file that already has the new name; sys_move is the call that
    // refuses.
    if (::rename(from.host.c_str(), to.host.c_str()) != 0) return failure(errno, from.host);
    return NO_ERROR;
}

APIRET sys_chdir(const char* path) {
    return change_directory(path, false);
}

APIRET sys_chdir_drive(const char* path) {
    return change_directory(path, true);
}

APIRET sys_getcwd(char* buffer, std::size_t size, char separator) {
    return write_cwd(0, buffer, size, separator);
}

APIRET sys_getdcwd(char letter, char* buffer, std::size_t size, char separator) {
    // Also turns away 0, which write_cwd would take as the current drive.
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')))
        return ERROR_INVALID_DRIVE;
    return write_cwd(letter, buffer, size, separator);
}

// Follows links, so the result describes the target. `status` is reset first, and a failed call
// leaves it at its defaults.
APIRET sys_stat(const char* path, FileStatus& status) {
    status = FileStatus();
    if (path != nullptr && has_wildcard(path)) return ERROR_INVALID_NAME;
    ResolvedPath resolved;
    APIRET rc = resolve(path, resolved);
    if (rc != NO_ERROR) return rc;
    struct stat info;
    if (::stat(resolved.host.c_str(), &info) != 0) {
        // Kept because the lstat that follows may overwrite errno, and the first error is the one
        // to report.
        int error = errno;
        if (error == ENOENT && ::lstat(resolved.host.c_str(), &info) == 0) {
            // A dangling link: a regular file of size 0.
            status.is_regular = true;
            status.attributes = FILE_ARCHIVED;
            status.modified = info.st_mtime;
            status.accessed = info.st_atime;
            status.changed = info.st_ctime;
            return NO_ERROR;
        }
        return failure(error, resolved.host);
    }
    status.is_directory = S_ISDIR(info.st_mode);
    status.is_regular = S_ISREG(info.st_mode);
    status.is_executable = status.is_regular && ::access(resolved.host.c_str(), X_OK) == 0;
    status.size = status.is_regular ? static_cast<std::uint64_t>(info.st_size) : 0;
    status.modified = info.st_mtime;
    status.accessed = info.st_atime;
    status.changed = info.st_ctime;
    status.device = static_cast<std::uint64_t>(info.st_dev);
    status.inode = static_cast<std::uint64_t>(info.st_ino);
    unsigned attributes = status.is_directory ? FILE_DIRECTORY
                          : status.is_regular ? FILE_ARCHIVED
                                              : FILE_SYSTEM;
    // Read-only means that this user may not write here, whatever the reason, rather than one
    // particular mode bit.
    if (::access(resolved.host.c_str(), W_OK) != 0) attributes |= FILE_READONLY;
    std::size_t slash = resolved.host.rfind('/');
    const char* name = resolved.host.c_str() + (slash == std::string::npos ? 0 : slash + 1);
    // A leading dot hides an entry, but not a drive's root: a drive kept in a host directory such
    // as "/home/.c" still shows its "\" as visible.
    if (name[0] == '.' && !resolved.at_root) attributes |= FILE_HIDDEN;
    status.attributes = attributes;
    return NO_ERROR;
}

namespace {

void fill_ownership(const struct stat& info, FileOwnership& ownership) {
    ownership.owned_by_user = info.st_uid == ::geteuid() || info.st_uid == 0;
    ownership.writable_by_others = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    ownership.writable_by_anyone = (info.st_mode & S_IWOTH) != 0;
    ownership.symbolic_link = S_ISLNK(info.st_mode);
}

} // namespace

APIRET sys_fownership(std::FILE* stream, FileOwnership& ownership) {
    ownership = FileOwnership();
    struct stat info;
    // A converting stream has no descriptor of its own for the C library: its host descriptor is
    // asked, so the answer is the same in every locale.
    if (stream == nullptr || ::fstat(sys_fileno(stream), &info) != 0) return ERROR_INVALID_HANDLE;
    fill_ownership(info, ownership);
    return NO_ERROR;
}

APIRET host_ownership(const char* host_path, bool follow_links, FileOwnership& ownership) {
    ownership = FileOwnership();
    if (host_path == nullptr) return ERROR_INVALID_NAME;
    struct stat info;
    const int rc = follow_links ? ::stat(host_path, &info) : ::lstat(host_path, &info);
    if (rc != 0) return failure(errno, host_path);
    fill_ownership(info, ownership);
    return NO_ERROR;
}

APIRET sys_ownership(const char* path, bool follow_links, FileOwnership& ownership) {
    ownership = FileOwnership();
    if (path == nullptr || has_wildcard(path)) return ERROR_INVALID_NAME;
    ResolvedPath resolved;
    APIRET rc = resolve(path, resolved);
    if (rc != NO_ERROR) return rc;
    return host_ownership(resolved.host.c_str(), follow_links, ownership);
}

APIRET sys_access(const char* path, int mode) {
    ResolvedPath resolved;
    APIRET rc = resolve(path, resolved);
    if (rc != NO_ERROR) return rc;
    // F_OK adds no bits, so a `mode` of 0 asks only whether the file exists.
    int host_mode = F_OK;
    if (mode & access_execute) host_mode |= X_OK;
    if (mode & access_write) host_mode |= W_OK;
    if (mode & access_read) host_mode |= R_OK;
    if (::access(resolved.host.c_str(), host_mode) == 0) return NO_ERROR;
    int error = errno;
    // A file that is there but refuses the wanted use gives access denied, whatever the host's
    // error was. Other failures go on to be told apart by failure().
    if (error != ENOENT && ::access(resolved.host.c_str(), F_OK) == 0) return ERROR_ACCESS_DENIED;
    return failure(error, resolved.host);
}

bool sys_is_file(const char* path) {
    if (path == nullptr || has_wildcard(path)) return false;
    ResolvedPath resolved;
    if (resolve(path, resolved) != NO_ERROR) return false;
    struct stat info;
    // Whatever is not a directory counts, devices and pipes too. The target of a link decides, so
    // a dangling link is no file here although sys_stat describes one.
    return ::stat(resolved.host.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool sys_exists_as_typed(const char* path) {
    ResolvedPath resolved;
    if (path == nullptr || resolve_path(path, false, resolved) != NO_ERROR) return false;
    struct stat info;
    // lstat makes a dangling link count as existing, since its name is taken.
    return ::lstat(resolved.host.c_str(), &info) == 0;
}

bool sys_entry_exists(const char* path) {
    if (path == nullptr || has_wildcard(path)) return false;
    ResolvedPath resolved;
    if (resolve(path, resolved) != NO_ERROR) return false;
    struct stat info;
    return ::lstat(resolved.host.c_str(), &info) == 0;
}

APIRET search_program(const char* name, std::string& os2, bool current_directory_first) {
    if (name == nullptr || *name == '\0') return ERROR_FILE_NOT_FOUND;
    // A name with a drive or directory part as it is, any other in each directory of PATH only;
    // "name.exe" before "name", and a name ending in ".exe" also without it.
    static const char* const suffixes[] = {".exe", "", nullptr};
    const ProgramRules rules{.suffixes = suffixes,
                             .exe_also_bare = true,
                             .current_directory_first = current_directory_first,
                             .test = ProgramTest::executable};
    const bool has_directory_part = std::strpbrk(name, "\\/:") != nullptr;
    FoundProgram found;
    ResolvedPath resolved;
    if (!find_program({name, has_directory_part, ends_with_exe(name), sys_getenv("PATH")}, rules,
                      found)) {
        // A program named by its path that is there but may not be run.
        if (has_directory_part && resolve_path(name, true, resolved) == NO_ERROR &&
            ::access(resolved.host.c_str(), F_OK) == 0)
            return ERROR_ACCESS_DENIED;
        return ERROR_FILE_NOT_FOUND;
    }
    if (resolve_path(found.os2.c_str(), true, resolved) == NO_ERROR)
        os2 = os2_form(resolved, '\\');
    else
        os2 = found.os2;
    return NO_ERROR;
}

APIRET sys_search_program(const char* name, char* buffer, std::size_t size) {
    std::string os2;
    APIRET rc = search_program(name, os2);
    if (rc != NO_ERROR) return rc;
    // The ending null needs room as well: "C:\a.exe" has 8 characters and needs 9 bytes. Nothing
    // is written when the buffer is too small.
    if (buffer == nullptr || os2.size() + 1 > size) return ERROR_BUFFER_OVERFLOW;
    std::memcpy(buffer, os2.c_str(), os2.size() + 1);
    return NO_ERROR;
}

} // namespace vosku
