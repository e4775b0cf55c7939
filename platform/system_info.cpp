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
#include "platform/state_registry.h"

namespace vosku {

APIRET DosError(ULONG) {
    return NO_ERROR;
}

APIRET DosQueryAppType(const char* name, ULONG* flags) {
    if (flags != nullptr) *flags = 0;
    if (name == nullptr || *name == '\0') return ERROR_FILE_NOT_FOUND;
    std::string found;
    if (search_program(name, found, true) == NO_ERROR) {
        if (flags != nullptr) *flags = 2;
        return NO_ERROR;
    }
    // Found but not a program?
    FileStatus status;
    if (std::strpbrk(name, "\\/:") != nullptr && sys_stat(name, status) == NO_ERROR)
        return ERROR_INVALID_EXE_SIGNATURE;
    return ERROR_FILE_NOT_FOUND;
}

namespace {

// The file's record: the blocks DosGetInfoBlocks hands out, whose fields the caller may write.
struct InfoBlocks {
    TIB thread;
    PIB process;
};
InfoBlocks blocks;

void reset_blocks() {
    blocks = InfoBlocks();
}

const StateRecord blocks_record("platform/system_info", StateScope::platform, reset_blocks);

} // namespace

APIRET DosGetInfoBlocks(TIB** thread_block, PIB** process_block) {
    blocks.process.pib_ulpid = static_cast<ULONG>(::getpid());
    blocks.process.pib_ulppid = static_cast<ULONG>(::getppid());
    if (thread_block != nullptr) *thread_block = &blocks.thread;
    if (process_block != nullptr) *process_block = &blocks.process;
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
