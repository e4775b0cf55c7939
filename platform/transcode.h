// The one place where text crosses between the host and the shell: file names, environment,
// arguments of children, file and pipe contents, the terminal. Bytes pass unchanged for now;
// conversion between the host encoding and the process code page goes here.
#pragma once

#include <cstddef>
#include <string>

namespace vosku {

// Text coming from the host (a file name, an environment value, bytes read) into shell form.
void text_from_host(const char* text, std::size_t length, std::string& out);

// Text going to the host (a path, an argument, an environment value, bytes written).
void text_to_host(const char* text, std::size_t length, std::string& out);

// True when the two forms differ (never yet): callers may then skip the copy.
bool transcoding_active();

} // namespace vosku
