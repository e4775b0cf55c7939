// Host error numbers as OS/2 result codes, and the layer's last error.
#include "platform/host_errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/state_registry.h"

namespace vosku {
namespace {

// The file's record: the layer's last error.
struct LastError {
    APIRET code = NO_ERROR;
    // The host's error number behind `code`, when it came from one; 0 otherwise.
    int host_errno = 0;
    char text[32] = {}; // sys_last_error_text() of a code with no host description
};
LastError last_error;

void reset_last_error() {
    last_error = LastError();
}

const StateRecord last_error_record("platform/host_errors", StateScope::platform, reset_last_error);

// A host error number that stands for an OS/2 result code, for its description.
int errno_of(APIRET code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
        return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_INVALID_EXE_SIGNATURE:
        return ENOEXEC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_SHARING_VIOLATION:
        return EBUSY;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_READY:
    case ERROR_WRITE_FAULT:
        return EIO;
    case ERROR_BROKEN_PIPE:
        return EPIPE;
    default:
        return 0;
    }
}

} // namespace

APIRET api_from_errno(int error, APIRET missing) {
    switch (error) {
    case 0:
        return NO_ERROR;
    case ENOENT:
        return missing;
    case ENOTDIR:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOEXEC:
        return ERROR_INVALID_EXE_SIGNATURE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EIO:
    case ENXIO:
    case ENODEV:
        return ERROR_NOT_READY;
    default:
        return ERROR_GEN_FAILURE;
    }
}

APIRET set_last_error(APIRET code) {
    last_error.code = code;
    last_error.host_errno = 0;
    return code;
}

APIRET set_last_errno(int error, APIRET missing) {
    last_error.code = api_from_errno(error, missing);
    last_error.host_errno = error;
    return last_error.code;
}

APIRET sys_last_error() {
    return last_error.code;
}

const char* sys_last_error_text() {
    int error = last_error.host_errno != 0 ? last_error.host_errno : errno_of(last_error.code);
    if (error != 0) return std::strerror(error);
    std::snprintf(last_error.text, sizeof last_error.text, "Error %lu",
                  static_cast<unsigned long>(last_error.code));
    return last_error.text;
}

} // namespace vosku
