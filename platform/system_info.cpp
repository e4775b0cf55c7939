// Hard-error suppression, executable types, the information blocks and the system version.
#include "platform/system_info.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/path_resolve.h"
#include "platform/paths.h"

namespace vosku {

APIRET DosError(ULONG) {
    return NO_ERROR;
}

APIRET DosQueryAppType(const char* name, ULONG* flags) {
    if (flags != nullptr) *flags = 0;
    if (name == nullptr || *name == '\0') return ERROR_FILE_NOT_FOUND;
    std::string found;
    if (search_program(name, found) == NO_ERROR) {
        if (flags != nullptr) *flags = 2;
        return NO_ERROR;
    }
    // Found but not a program?
    FileStatus status;
    if (std::strpbrk(name, "\\/:") != nullptr && sys_stat(name, status) == NO_ERROR)
        return ERROR_INVALID_EXE_SIGNATURE;
    return ERROR_FILE_NOT_FOUND;
}

APIRET DosGetInfoBlocks(TIB** thread_block, PIB** process_block) {
    static TIB thread;
    static PIB process;
    process.pib_ulpid = static_cast<ULONG>(::getpid());
    process.pib_ulppid = static_cast<ULONG>(::getppid());
    if (thread_block != nullptr) *thread_block = &thread;
    if (process_block != nullptr) *process_block = &process;
    return NO_ERROR;
}

bool running_under_os2() {
    return true;
}

int os_major_version() {
    return 20;
}

int os_minor_version() {
    return 45;
}

} // namespace vosku
