// The OS/2 base types and result codes that the platform services use.
#pragma once

#include <cstdint>

namespace vosku {

using ULONG = unsigned long;
using APIRET = unsigned long; // result of a service: 0 success, otherwise one of the codes below
using HDIR = unsigned long;   // directory search handle
using FDATE = std::uint16_t;  // packed date: day bits 0-4, month 5-8, years since 1980 9-15
using FTIME = std::uint16_t;  // packed time: two-second units bits 0-4, minutes 5-10, hours 11-15

inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
inline constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
inline constexpr APIRET ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_INVALID_HANDLE = 6;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_INVALID_DRIVE = 15;
inline constexpr APIRET ERROR_CURRENT_DIRECTORY = 16; // removing the current directory
inline constexpr APIRET ERROR_NOT_SAME_DEVICE = 17;   // a move to another file system
inline constexpr APIRET ERROR_NO_MORE_FILES = 18;
inline constexpr APIRET ERROR_NOT_READY = 21;
inline constexpr APIRET ERROR_WRITE_FAULT = 29; // a write that failed for no more precise reason
inline constexpr APIRET ERROR_SHARING_VIOLATION = 32;
inline constexpr APIRET ERROR_FILE_EXISTS = 80;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_BROKEN_PIPE = 109;     // the reader of a pipe has gone
inline constexpr APIRET ERROR_BUFFER_OVERFLOW = 111; // the caller's buffer is too small
inline constexpr APIRET ERROR_DISK_FULL = 112;
inline constexpr APIRET ERROR_INVALID_NAME = 123;
inline constexpr APIRET ERROR_DIR_NOT_EMPTY = 145;
inline constexpr APIRET ERROR_INVALID_EXE_SIGNATURE = 191; // not a program
inline constexpr APIRET ERROR_FILENAME_EXCED_RANGE = 206;  // a path too long for the host
inline constexpr APIRET ERROR_INVALID_CODE_PAGE = 470;     // a code page that is not prepared
inline constexpr APIRET ERROR_GEN_FAILURE = 31;            // any other host failure

} // namespace vosku
