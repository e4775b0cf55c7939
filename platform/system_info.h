// Small system services: hard-error suppression, executable types, the process information
// block and the system version.
#pragma once

#include "platform/os2_types.h"

namespace vosku {

// Switches the hard-error pop-up off (0) or on (1). There is none on Linux: always 0.
APIRET DosError(ULONG flags);

// Executable type of a program name, found where cmd.exe finds the programs it starts (a name
// without a directory part in the current directory, then along PATH, as sys_search_program of
// files.h searches PATH): *flags = 2
// (window-compatible text program) for an executable regular file. ERROR_FILE_NOT_FOUND when the
// name cannot be found, ERROR_INVALID_EXE_SIGNATURE when it is found but not executable.
APIRET DosQueryAppType(const char* name, ULONG* flags);

// The process and thread information blocks. pib_ultype can be written; nothing on Linux depends
// on it.
struct PIB {
    ULONG pib_ulpid = 0;
    ULONG pib_ulppid = 0;
    ULONG pib_ultype = 2; // 2: window-compatible text session; 3: Presentation Manager
};
struct TIB {
    ULONG tib_ordinal = 1;
};
// Either argument may be null.
APIRET DosGetInfoBlocks(TIB** thread_block, PIB** process_block);

// True: the shell always runs under OS/2 as far as it asks.
bool running_under_os2();

// The system version as the C library reports it: major 20, minor 45 (version 2.45).
int os_major_version();
int os_minor_version();

} // namespace vosku
