// RexxUtil, this system's own: the Sys* functions of OS/2's RexxUtil package on the platform
// layer, so that they see OS/2 names (drive letters, "\", letter case ignored, attribute masks),
// and the built-in functions a program sees in OS/2 form (DIRECTORY, VALUE with the
// OS2ENVIRONMENT selector).
#pragma once

#include "platform/rexx.h"

namespace vosku {

// Registers every function of the package under its name (RxFuncQuery answers 0 for them, and
// SysLoadFuncs, which RxFuncAdd names from the package "RexxUtil", finds them loaded), and
// DIRECTORY and VALUE. A function registered before under the same name keeps its place (the
// shell's own DIRECTORY). Safe to repeat.
void register_rexx_util();

// DIRECTORY([dir]): the current drive and directory in OS/2 form ("C:\home\me"); with `dir`
// changes to it first (its drive too) and answers the new directory, or "" when it cannot.
unsigned long rexx_directory(const char* name, unsigned long count, const RexxString* arguments,
                             const char* queue, RexxString* result);

// The names of the package's functions, in the order registered, ended by a null pointer.
const char* const* rexx_util_names();

} // namespace vosku
