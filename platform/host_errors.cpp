// Host error numbers as OS/2 result codes, and the layer's last error.
#include "platform/host_errors.h"

#include <cerrno>

#include "platform/files.h"

namespace vosku {
namespace {

APIRET last_error = NO_ERROR;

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
    last_error = code;
    return code;
}

APIRET sys_last_error() {
    return last_error;
}

} // namespace vosku
