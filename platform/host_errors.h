// Inside the platform layer only: host error numbers turned into OS/2 result codes, and the
// last-error value that services without a code of their own leave.
#pragma once

#include "platform/os2_types.h"

namespace vosku {

// The OS/2 result code for a host errno value. `missing` is the code for ENOENT (a file or a
// path, depending on what the caller looked for).
APIRET api_from_errno(int error, APIRET missing = ERROR_FILE_NOT_FOUND);

// Records the reason of a failure for sys_last_error(); returns it.
APIRET set_last_error(APIRET code);

// Records a failure the host gave as an error number: its OS/2 code (returned) and the host's
// own description for sys_last_error_text().
APIRET set_last_errno(int error, APIRET missing = ERROR_FILE_NOT_FOUND);

} // namespace vosku
