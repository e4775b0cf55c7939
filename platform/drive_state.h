// Inside the platform layer only: the stored state of each drive and the host-path helpers that
// the path, file and search services share.
#pragma once

#include <string>
#include <string_view>

namespace vosku {

// The stored current directory of a mapped drive ("\" or "\dir\sub", on-disk case); null when the
// drive is unmapped or its directory is not known (the host working directory could not be read).
const std::string* drive_directory(char letter);

// Stores a drive's current directory (OS/2 form without the drive) and marks it known. When the
// drive is current the caller has already changed the host working directory.
void set_drive_directory(char letter, std::string os2_dir);

// The mapped drive whose root is the longest prefix of an absolute, normalised host path (0 when
// none), and the length of that root within the path ("/" counts as 0).
char drive_of_host(std::string_view host, std::size_t* root_length);

// An absolute host path with "//", "." and ".." resolved textually and no trailing "/".
std::string normalize_host_path(std::string_view path);

// The host working directory as the layer keeps it (empty when unknown).
const std::string& host_working_directory();

// The host working directory before its last change (empty before the first).
const std::string& previous_host_working_directory();

} // namespace vosku
