// The host's programs on a test's PATH (links without vosku and cmd.exe), and the scale of the
// tests' time limits.
#include "tests/support/host_programs.h"

#include <cctype>
#include <cstdlib>
#include <unistd.h>

namespace vosku_test {

namespace fs = std::filesystem;

std::string system_path() {
    const char* value = std::getenv("VOSKU_TEST_SYSTEM_PATH");
    return value != nullptr && *value != '\0' ? value : "/usr/local/bin:/usr/bin:/bin";
}

bool is_own_program(const std::string& name) {
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "vosku" || lower == "cmd.exe";
}

fs::path make_host_programs(const std::string& path) {
    char pattern[] = "/tmp/vosku-host.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return {};
    fs::path made = pattern;
    std::error_code ec;
    fs::permissions(made, fs::perms(0755), ec);
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        fs::path dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            std::string name = it->path().filename().string();
            std::error_code entry;
            // A directory or a file that cannot be run is passed over, as a search passes it.
            if (is_own_program(name) || fs::is_directory(it->path(), entry) ||
                ::access(it->path().c_str(), X_OK) != 0)
                continue;
            fs::path link = made / name;
            if (fs::symlink_status(link, entry).type() != fs::file_type::not_found) continue;
            fs::create_symlink(it->path(), link, entry);
        }
        ec.clear();
    }
    return made;
}

double timeout_scale() {
    const char* value = std::getenv("VOSKU_TEST_TIMEOUT_SCALE");
    if (value == nullptr) return 1;
    char* end = nullptr;
    double scale = std::strtod(value, &end);
    return end != value && *end == '\0' && scale > 0 && scale < 1000 ? scale : 1;
}

} // namespace vosku_test
