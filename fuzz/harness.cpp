// The shared set-up of the fuzz targets, the stand-ins for starting programs, and the reset of
// the session state between inputs.
#include "fuzz/harness.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

#include "base/char_tables.h"
#include "builtins/builtin_table.h"
#include "builtins/dir_commands.h"
#include "editor/keysets.h"
#include "exec/executor.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/init.h"
#include "platform/interrupt.h"
#include "platform/paths.h"
#include "platform/state_registry.h"
#include "session/current_directory.h"
#include "session/session_state.h"
#include "statement/session.h"

// No program is started from a fuzz target: the link (fuzz/CMakeLists.txt) sends the platform's
// starts here, and each fails at once as a start that found no program does.
extern "C" {
int __wrap__ZN5vosku9sys_spawnEPKcPKS1_(const char*, const char* const*) {
    return -1;
}
int __wrap__ZN5vosku13sys_spawn_jobEPKcPKS1_S1_(const char*, const char* const*, const char*) {
    return -1;
}
int __wrap__ZN5vosku18spawn_host_programEPKcPKS1_(const char*, const char* const*) {
    return -1;
}
std::FILE* __wrap__ZN5vosku9sys_popenEPKcS1_(const char*, const char*) {
    return nullptr;
}
int __wrap__ZN5vosku10sys_pcloseEP8_IO_FILE(std::FILE*) {
    return -1;
}
vosku::APIRET __wrap__ZN5vosku10sys_execvpEPKcPKS1_(const char*, const char* const*) {
    return vosku::ERROR_ACCESS_DENIED;
}
}

namespace vosku_fuzz {
namespace {

std::string host_dir;
std::string os2_dir;
// The environment the targets start with, in host form as a process is started with it, and
// the array of it that the process environment was last set to.
std::vector<std::string> host_environment;
std::vector<char*> started_environment;
// The session of the input running now; made afresh after each input.
std::unique_ptr<vosku::Session> current;

void remove_sandbox() {
    if (host_dir.empty()) return;
    if (::chdir("/") != 0) return;
    ::nftw(
        host_dir.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

void on_watchdog(int) {
    vosku::raise_interrupt();
}

// The process environment as the process was started with it.
void restore_host_environment() {
    started_environment.clear();
    for (std::string& entry : host_environment)
        started_environment.push_back(entry.data());
    started_environment.push_back(nullptr);
    environ = started_environment.data();
}

// What the shell's start-up sets up before its first line, on a process as it was started.
void set_up_services() {
    vosku::platform_init();
    (void)vosku::build_char_tables();
    (void)vosku::install_keyset("vosku");
    vosku::set_command_processor_path("C:\\nonexistent\\cmd.exe");
}

} // namespace

void set_up(bool writes_files) {
    if (writes_files && ::geteuid() == 0) {
        std::fputs("This fuzz target runs lines that can name any file: run it as an unprivileged "
                   "user (make fuzz does).\n",
                   stderr);
        std::exit(1);
    }
    char pattern[] = "/tmp/vosku-fuzz.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    host_dir = pattern;
    std::atexit(remove_sandbox);
    // Nothing outside is looked up: no programs along PATH, no display for `open`.
    ::setenv("PATH", host_dir.c_str(), 1);
    ::setenv("HOME", host_dir.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("LS_COLORS");
    ::setenv("VOSKU_CODEPAGES", "850,932", 1); // a double-byte page to switch to
    // Nothing reads the fuzzer's own standard input.
    const int null_input = ::open("/dev/null", O_RDONLY);
    if (null_input >= 0 && null_input != 0) {
        ::dup2(null_input, 0);
        ::close(null_input);
    }
    for (char* const* e = environ; e != nullptr && *e != nullptr; ++e)
        host_environment.emplace_back(*e);
    if (::chdir(host_dir.c_str()) != 0) std::abort();
    current = std::make_unique<vosku::Session>(vosku::builtin_commands());
    set_up_services();
    vosku::from_host(host_dir.c_str(), os2_dir);
    empty_sandbox();
}

vosku::Session& session() {
    return *current;
}

const std::string& sandbox_host() {
    return host_dir;
}

const std::string& sandbox_os2() {
    return os2_dir;
}

void empty_sandbox() {
    if (::chdir(host_dir.c_str()) != 0) std::abort();
    ::nftw(
        host_dir.c_str(),
        [](const char* path, const struct stat*, int, struct FTW* at) {
            // Entries the lines made without rights for their owner are made removable first.
            if (at->level > 0) {
                ::chmod(path, 0700);
                ::remove(path);
            }
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
    (void)vosku::change_dir(*current, os2_dir.c_str());
}

std::string write_file(const char* name, const std::uint8_t* data, std::size_t size) {
    std::string host = host_dir + "/" + name;
    std::FILE* f = std::fopen(host.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return os2_dir + "\\" + name;
}

std::string text_of(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

void reset_session() {
    // Every record of every layer as the program has it when it is loaded, the environment as the
    // process was started with it, then the start-up's set-up again, in a fresh session: each
    // input starts from what a fresh start of the shell gives.
    if (::chdir(host_dir.c_str()) != 0) std::abort();
    restore_host_environment();
    vosku::reset_all_state();
    current = std::make_unique<vosku::Session>(vosku::builtin_commands());
    set_up_services();
    empty_sandbox();
}

void start_watchdog(int cpu_ms) {
    struct sigaction action {};
    action.sa_handler = on_watchdog;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGVTALRM, &action, nullptr);
    struct itimerval timer {};
    timer.it_value.tv_sec = cpu_ms / 1000;
    timer.it_value.tv_usec = (cpu_ms % 1000) * 1000;
    timer.it_interval.tv_usec = 1000;
    ::setitimer(ITIMER_VIRTUAL, &timer, nullptr);
}

void stop_watchdog() {
    struct itimerval timer {};
    ::setitimer(ITIMER_VIRTUAL, &timer, nullptr);
    vosku::clear_interrupt();
}

} // namespace vosku_fuzz
