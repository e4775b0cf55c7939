// Workplace Shell objects on Linux: ids and paths resolved to host paths, opened with xdg-open.
#include "platform/wps_objects.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/pipeline.h"
#include "platform/state_registry.h"

namespace vosku {

namespace {

// The file's record: the host paths of the objects handed out; a handle is an index + 1.
struct Objects {
    std::vector<std::string> table;
};
Objects handed_out;

void reset_objects() {
    handed_out = Objects();
}

const StateRecord objects_record("platform/wps_objects", StateScope::platform, reset_objects);

std::vector<std::string>& objects() {
    return handed_out.table;
}

HOBJECT remember(const std::string& host_path) {
    auto& table = objects();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == host_path) return i + 1;
    }
    table.push_back(host_path);
    return table.size();
}

bool is_directory(const std::string& host_path) {
    struct stat st;
    return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string host_home() {
    const char* home = sys_getenv("HOME");
    std::string host;
    if (home == nullptr || *home == '\0' || to_host(home, host) != NO_ERROR) return "";
    return host;
}

// XDG_DESKTOP_DIR from user-dirs.dirs ("$HOME/..." or an absolute path), else ~/Desktop.
std::string desktop_directory() {
    std::string home = host_home();
    std::string config;
    const char* config_home = sys_getenv("XDG_CONFIG_HOME");
    if (config_home != nullptr && *config_home == '/') {
        config = config_home;
    } else if (!home.empty()) {
        config = home + "/.config";
    }
    // Read with the layer's own file reading: the C++ streams would bring their locale machinery
    // into the program, set up at every start.
    std::string dirs;
    if (!config.empty() && read_host_file((config + "/user-dirs.dirs").c_str(), dirs, 1 << 20)) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        for (std::size_t start = 0; start < dirs.size();) {
            std::size_t end = dirs.find('\n', start);
            if (end == std::string::npos) end = dirs.size();
            const std::string line = dirs.substr(start, end - start);
            start = end + 1;
            if (line.compare(0, key.size(), key) != 0) continue;
            std::string value = line.substr(key.size());
            std::size_t quote = value.find('"');
            if (quote != std::string::npos) value.resize(quote);
            if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
            if (!value.empty() && value[0] == '/' && is_directory(value)) return value;
        }
    }
    return home.empty() ? "" : home + "/Desktop";
}

bool display_available() {
    const char* x = sys_getenv("DISPLAY");
    const char* wayland = sys_getenv("WAYLAND_DISPLAY");
    return (x != nullptr && *x != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Runs the program detached: its own session, no terminal, not waited for.
bool start_detached(const std::string& program, const std::string& argument) {
    HostEnvironment environment;
    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        const char* argv[] = {program.c_str(), argument.c_str(), nullptr};
        ::execve(program.c_str(), const_cast<char* const*>(argv), environment.envp());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return true;
}

} // namespace

HOBJECT WinQueryObject(const char* name) {
    if (name == nullptr || *name == '\0') return 0;
    if (name[0] == '<') {
        if (std::strcmp(name, "<WP_DESKTOP>") == 0) {
            std::string desktop = desktop_directory();
            return desktop.empty() ? 0 : remember(desktop);
        }
        if (std::strcmp(name, "<WP_DRIVE>") == 0) {
            const char* root = drive_root(current_drive());
            return root == nullptr ? 0 : remember(root);
        }
        return 0;
    }
    std::string host;
    if (to_host(name, host) != NO_ERROR) return 0;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return 0;
    return remember(host);
}

bool WinSetObjectData(HOBJECT object, const char* setup) {
    auto& table = objects();
    if (object == 0 || object > table.size() || setup == nullptr) return false;
    if (std::strncmp(setup, "OPEN=", 5) != 0) return false;
    if (!display_available()) return false;
    std::string opener = host_program_on_path("xdg-open");
    if (opener.empty()) return false;
    return start_detached(opener, table[object - 1]);
}

} // namespace vosku
