// Directory searches (DosFindFirst, DosFindNext, DosFindClose) and the status of one path
// (DosQueryPathInfo), with OS/2 wildcards, attributes and packed time stamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/os2_types.h"

namespace vosku {

// Attribute bits of an entry, and the may-have bits of a search mask.
inline constexpr ULONG FILE_NORMAL = 0x00;
inline constexpr ULONG FILE_READONLY = 0x01; // the user cannot write it
inline constexpr ULONG FILE_HIDDEN = 0x02;   // the name begins with "." (not "." or "..")
inline constexpr ULONG FILE_SYSTEM = 0x04;   // neither a regular file nor a directory
inline constexpr ULONG FILE_DIRECTORY = 0x10;
inline constexpr ULONG FILE_ARCHIVED = 0x20; // a regular file

inline constexpr HDIR HDIR_CREATE = static_cast<HDIR>(-1); // ask DosFindFirst for a new handle

// Information levels: FIL_STANDARD leaves ea_size 0 and reads no extended attribute (fast);
// FIL_QUERYEASIZE also totals the entry's Linux extended attributes.
inline constexpr ULONG FIL_STANDARD = 1;
inline constexpr ULONG FIL_QUERYEASIZE = 2;
// FIL_NAMES, a level of this layer only: an entry the directory itself reports as a regular file
// or a directory is not examined further (attributes archived or directory, and hidden; no
// sizes, times or read-only bit); any other entry is examined as at FIL_STANDARD. For callers
// that need only names and kinds, such as wildcard expansion.
inline constexpr ULONG FIL_NAMES = 0x100;
// FIL_KINDS, the same with any other entry examined for its attribute bits only (no sizes or
// times either). For callers that need only names and attributes, such as the command-name
// cache.
inline constexpr ULONG FIL_KINDS = 0x200;

// The fields a search returns for one entry. Times are local time, clamped to
// 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
struct FILESTATUS4 {
    FDATE fdateCreation = 0; // birth time where the file system has it, else status change
    FTIME ftimeCreation = 0;
    FDATE fdateLastAccess = 0;
    FTIME ftimeLastAccess = 0;
    FDATE fdateLastWrite = 0;
    FTIME ftimeLastWrite = 0;
    std::uint64_t cbFile = 0;      // size in bytes (0 for a directory or a dangling link)
    std::uint64_t cbFileAlloc = 0; // allocated bytes (st_blocks * 512)
    ULONG attrFile = 0;            // FILE_* bits
    ULONG cbList = 0;              // total size of the extended attributes (names and values)
};

struct FILEFINDBUF4 : FILESTATUS4 {
    ULONG cchName = 0;      // length of achName
    char achName[256] = {}; // the entry's name as stored on disk, terminated
};

// Starts a search. `pattern`: an OS/2 path whose last component may hold wildcards ("*" any
// run, "?" one character, letter case ignored for ASCII, a trailing ".*" also matching names
// without a dot, so "*.*" matches every name); the directory part is resolved as to_host does.
// `attributes`: the may-have mask (normal entries always come; hidden, system and directory
// entries only when their bit is in the mask). "." and ".." come for every directory except a
// drive root. *handle is HDIR_CREATE for a new search (or an open handle to reuse); it receives
// the handle. One entry per call: *count is set to 1 (0 when nothing came). Symbolic links are
// followed; a dangling one is a regular file of size 0. The buffer length is not used (the
// record is typed). Results: 0; ERROR_NO_MORE_FILES (nothing matches), ERROR_PATH_NOT_FOUND
// (the directory does not exist or the pattern is empty), ERROR_ACCESS_DENIED (unreadable),
// ERROR_INVALID_DRIVE, ERROR_FILENAME_EXCED_RANGE, ERROR_INVALID_PARAMETER (null arguments).
// On an error no handle stays open. An entry that is listed but cannot be examined (its
// directory can be read but not searched) comes as a normal entry with no sizes or times.
APIRET DosFindFirst(const char* pattern, HDIR* handle, ULONG attributes, FILEFINDBUF4* buffer,
                    ULONG buffer_length, ULONG* count, ULONG level);

// The next entry of a search; ERROR_NO_MORE_FILES at the end, ERROR_INVALID_HANDLE for a handle
// that is not open.
APIRET DosFindNext(HDIR handle, FILEFINDBUF4* buffer, ULONG buffer_length, ULONG* count);

// Ends a search. ERROR_INVALID_HANDLE for a handle that is not open.
APIRET DosFindClose(HDIR handle);

// True when the entry the last DosFindFirst or DosFindNext of `handle` delivered is a regular
// file (links followed) that the user may run by its permission bits: the mode and owner of the
// status the search took of the entry, or of one status call when the directory listing alone
// told its kind (the entry as the directory holds it, without its path resolved again). The
// effective user and groups decide, read once a search; ACL entries beyond the mode's bits and
// a file system mounted noexec are not looked at.
bool found_executable(HDIR handle);

// Status of one path, also a drive root ("C:\", "C:" is its current directory).
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (in a directory that cannot be
// searched), ERROR_INVALID_DRIVE, ERROR_FILENAME_EXCED_RANGE, ERROR_INVALID_NAME (wildcards).
APIRET DosQueryPathInfo(const char* path, ULONG level, FILESTATUS4* buffer, ULONG buffer_length);

// One entry that find_all_names delivers: its name as the code page shows it (`length` bytes,
// terminated, valid during the call), its FILE_* bits, and whether its kind was found by examining
// the entry (a link, a device, a dot entry) rather than from the directory listing alone.
struct FoundName {
    const char* name;
    std::size_t length;
    ULONG attributes;
    bool examined;
};

// Every entry that DosFindFirst and then DosFindNext at FIL_NAMES would deliver for `pattern` and
// `attributes`, in the same order, each handed to `visit` without a search record filled for it.
// The result is what DosFindFirst would return (ERROR_NO_MORE_FILES when nothing came).
APIRET find_all_names(const char* pattern, ULONG attributes,
                      void (*visit)(const FoundName& found, void* context), void* context);

// What tells whether the names of a directory have changed: its identity (with its time of
// birth where the file system keeps one) and the times of its last changes (nanoseconds), and
// whether the last write lies far enough back that any later change gives other times
// (`settled`). Two equal settled stamps mean the names are the same.
struct DirectoryStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t born = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool settled = false;

    bool operator==(const DirectoryStamp&) const = default;
};

// The stamp of the directory that a search of `pattern` reads, resolved as DosFindFirst resolves
// it; its errors for a directory that is missing or no directory.
APIRET directory_stamp(const char* pattern, DirectoryStamp& stamp);

// OS/2 wildcard matching of one name as DosFindFirst does it.
bool wildcard_match(const char* pattern, const char* name);

// A host time packed into FDATE/FTIME (local time, clamped as above).
void pack_stamp(std::time_t time, FDATE* date, FTIME* packed_time);

} // namespace vosku
