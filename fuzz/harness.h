// What the fuzz targets share: the shell's services set up once, a private directory to work in,
// no program ever started, and the session state that lines change put back between inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vosku {
struct Session;
}

namespace vosku_fuzz {

// Sets up what the shell sets up at start-up (platform, character tables, built-in table, the
// keyset vosku) and makes a private working directory, current from then on and removed at
// exit. A target whose lines may write files refuses to run as root (`fuzz/run` starts it as
// an unprivileged user): a line can name any path.
void set_up(bool writes_files);

// The session the lines of an input run in: a fresh one for every input (reset_session).
vosku::Session& session();

// The private directory, as a host path and as the shell names it.
const std::string& sandbox_host();
const std::string& sandbox_os2();

// Removes everything in the private directory and makes it current again.
void empty_sandbox();

// Writes `size` bytes to the file `name` in the private directory; its OS/2 path.
std::string write_file(const char* name, const std::uint8_t* data, std::size_t size);

// The input as a zero-terminated text (bytes after a zero byte kept).
std::string text_of(const std::uint8_t* data, std::size_t size);

// Puts back what lines change: every registered state record (state_registry.h) as at load, the
// environment the process started with, a fresh session and the set-up made again; the private
// directory emptied and current.
void reset_session();

// While an input runs: once it has used `cpu_ms` of processor time, the interrupt flag is set
// again every millisecond, as a user holding Ctrl-C would, so that every loop stops.
void start_watchdog(int cpu_ms);
void stop_watchdog();

} // namespace vosku_fuzz
