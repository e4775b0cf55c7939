// Text that cmd.exe writes for the user and reads from the host, through the one conversion
// point between the host encoding and the process code page.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vosku::cmdproc {

// Writes text in the process code page to a stream (standard output or error) in host form.
void put_text(std::string_view text, std::FILE* stream = stdout);

// Text from the host (the /C arguments, a batch file) in the process code page.
std::string from_host(std::string text);

// Text in the process code page (an argument for a host program) in host form.
std::string to_host_text(std::string text);

} // namespace vosku::cmdproc
