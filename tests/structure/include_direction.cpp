// Checks that the folders' dependencies point one way: each folder given as FOLDER=ALLOWED,...
// may include the shell's headers only from itself and the allowed folders.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: include_direction ROOT FOLDER=ALLOWED,...\n");
        return 2;
    }
    const fs::path root = argv[1];
    int findings = 0;
    std::size_t files = 0;
    for (int a = 2; a < argc; ++a) {
        std::string rule = argv[a];
        std::size_t eq = rule.find('=');
        std::string folder = rule.substr(0, eq);
        std::set<std::string> allowed = {folder};
        if (eq != std::string::npos) {
            std::stringstream list(rule.substr(eq + 1));
            for (std::string item; std::getline(list, item, ',');)
                if (!item.empty()) allowed.insert(item);
        }
        std::error_code ec;
        std::vector<fs::path> sources;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder, ec)) {
            std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
                sources.push_back(entry.path());
        }
        std::sort(sources.begin(), sources.end());
        for (const fs::path& file : sources) {
            ++files;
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
                std::printf("%s:%d: %s/ may not use %s/\n",
                            fs::relative(file, root).string().c_str(), number, folder.c_str(),
                            used.c_str());
                ++findings;
            }
        }
    }
    if (findings == 0) std::printf("dependencies point one way in %zu files\n", files);
    return findings == 0 ? 0 : 1;
}
