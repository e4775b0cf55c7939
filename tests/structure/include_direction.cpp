// Checks that the folders' dependencies point one way: each folder given as FOLDER=ALLOWED,...
// may include the shell's headers only from itself and the allowed folders. Every folder of the
// tree that holds sources must have a rule or be named by --skip=FOLDER,..., and every rule's
// folder must hold sources, so that neither a new folder nor a renamed one escapes the check.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::set<std::string> split_list(const std::string& text) {
    std::set<std::string> items;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');)
        if (!item.empty()) items.insert(item);
    return items;
}

bool is_source(const fs::path& path) {
    std::string ext = path.extension().string();
    return ext == ".cpp" || ext == ".h";
}

std::vector<fs::path> sources_under(const fs::path& folder) {
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file() && is_source(entry.path())) sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    return sources;
}

// Prints every include of `file` that names a folder outside `allowed`; the number printed.
int check_file(const fs::path& root, const fs::path& file, const std::string& folder,
               const std::set<std::string>& allowed) {
    int findings = 0;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
        std::size_t open = line.find('"', at);
        if (open == std::string::npos) continue; // a system header
        std::size_t slash = line.find('/', open);
        std::size_t close = line.find('"', open + 1);
        if (slash == std::string::npos || slash > close) continue;
        std::string used = line.substr(open + 1, slash - open - 1);
        if (allowed.count(used) != 0) continue;
        std::printf("%s:%d: %s/ may not use %s/\n", fs::relative(file, root).string().c_str(),
                    number, folder.c_str(), used.c_str());
        ++findings;
    }
    return findings;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: include_direction ROOT FOLDER=ALLOWED,... [--skip=FOLDER,...]\n");
        return 2;
    }
    const fs::path root = argv[1];
    int findings = 0;
    std::size_t files = 0;
    std::set<std::string> covered;
    for (int a = 2; a < argc; ++a) {
        std::string rule = argv[a];
        if (rule.rfind("--skip=", 0) == 0) {
            std::set<std::string> skipped = split_list(rule.substr(7));
            covered.insert(skipped.begin(), skipped.end());
            continue;
        }
        std::size_t eq = rule.find('=');
        std::string folder = rule.substr(0, eq);
        std::set<std::string> allowed = {folder};
        if (eq != std::string::npos) {
            std::set<std::string> below = split_list(rule.substr(eq + 1));
            allowed.insert(below.begin(), below.end());
        }
        covered.insert(folder);
        std::vector<fs::path> sources = sources_under(root / folder);
        if (sources.empty()) {
            std::printf("%s/: a rule names it, but it holds no sources\n", folder.c_str());
            ++findings;
        }
        for (const fs::path& file : sources) {
            ++files;
            findings += check_file(root, file, folder, allowed);
        }
    }
    // Folders with sources that no rule covers; build trees (with their CMakeCache.txt) and
    // hidden folders are not the project's sources.
    std::error_code ec;
    std::vector<std::string> unruled;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name.empty() || name[0] == '.' || covered.count(name) != 0 ||
            fs::exists(entry.path() / "CMakeCache.txt") || sources_under(entry.path()).empty())
            continue;
        unruled.push_back(name);
    }
    std::sort(unruled.begin(), unruled.end());
    for (const std::string& name : unruled) {
        std::printf("%s/: holds sources but has no rule\n", name.c_str());
        ++findings;
    }
    if (findings == 0) std::printf("dependencies point one way in %zu files\n", files);
    return findings == 0 ? 0 : 1;
}
