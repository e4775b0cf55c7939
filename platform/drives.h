// Drive letters on one host tree: the drive map, the current drive and each drive's current
// directory. The host working directory always equals the current directory of the current drive.
#pragma once

#include <cstddef>
#include <string>

#include "platform/os2_types.h"

namespace vosku {

// Builds the drive map: C: is the host root "/", VOSKU_DRIVES ("D=/mnt/data;E=/media/usb", read
// from the host environment) adds or replaces entries, a bad entry is ignored with one warning
// line on the error stream, and Z: maps "/" when no drive does. The current drive becomes the one
// whose root is the longest prefix of the host working directory, its directory the rest. Called
// by platform_init(); calling it again rebuilds the map from the environment.
void drives_init();

// True when the map, the current drive and the current directories are what drives_init()
// would build now from VOSKU_DRIVES and the host working directory, as a program started from
// here finds them (no drive's directory changed away from that, no mapping changed since).
bool drives_as_a_start_finds_them();

// True when `letter` (either case) names a mapped drive.
bool drive_exists(char letter);

// Bit 0 for A: up to bit 25 for Z:, set for every mapped drive (the logical drive map).
ULONG mapped_drives();

// The host root of a mapped drive (no trailing "/" except for "/" itself); null when unmapped.
const char* drive_root(char letter);

// The current drive as an upper-case letter.
char current_drive();

// A count that changes whenever the current drive, a drive's current directory or the drive map
// changes, so that a value derived from them can be kept until it does.
unsigned long directories_generation();

// Makes `letter` the current drive and changes the host working directory to that drive's
// current directory (its root when that directory has gone). ERROR_INVALID_DRIVE when unmapped.
[[nodiscard]] APIRET set_current_drive(char letter);

// The current directory of a drive (0: the current drive) without the drive, beginning with the
// separator: "\home\me", or "\" for the root. `separator` is '\\' or '/'.
// ERROR_INVALID_DRIVE for an unmapped drive, ERROR_PATH_NOT_FOUND when the working directory
// could not be determined at start, ERROR_BUFFER_OVERFLOW when it does not fit into `size` bytes.
APIRET query_current_dir(char letter, char* buffer, std::size_t size, char separator = '\\');

// The volume label of a drive from VOSKU_LABELS ("C=SYSTEM;D=DATA"); empty when none is given.
// ERROR_INVALID_DRIVE for an unmapped drive.
APIRET query_volume_label(char letter, char* buffer, std::size_t size);

} // namespace vosku
