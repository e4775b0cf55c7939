// A temporary directory for the platform tests: files and directories made in it, the working
// directory moved into it, the environment and the drive map put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/drives.h"

namespace vosku::testing_platform {

class TempTree : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vosku-platform-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = std::filesystem::canonical(pattern).string();
        char* old = ::getcwd(nullptr, 0);
        saved_cwd = old ? old : "/";
        std::free(old);
        ASSERT_EQ(::chdir(root.c_str()), 0);
        drives_init(); // the drives' directories start where the test is
    }

    void TearDown() override {
        for (auto& [name, value] : saved_env) {
            if (value.first)
                ::setenv(name.c_str(), value.second.c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        if (::chdir(saved_cwd.c_str()) != 0) (void)::chdir("/");
        drives_init();
        std::error_code ignored;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(root, ignored);
    }

    // Sets (or with null removes) a host variable for this test only.
    void set_env(const char* name, const char* value) {
        if (saved_env.end() == find_saved(name)) {
            const char* old = std::getenv(name);
            saved_env.emplace_back(name, std::make_pair(old != nullptr, old ? old : ""));
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }

    std::string path(const std::string& relative) const { return root + "/" + relative; }

    void make_dir(const std::string& relative) {
        std::filesystem::create_directories(path(relative));
    }

    void make_file(const std::string& relative, const std::string& content = "") {
        std::ofstream(path(relative), std::ios::binary) << content;
    }

    static std::string read_file(const std::string& host) {
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Maps D: to the temporary directory and rebuilds the drive map.
    void map_d() {
        set_env("VOSKU_DRIVES", ("D=" + root).c_str());
        drives_init();
    }

    std::string root;

private:
    using Saved = std::pair<std::string, std::pair<bool, std::string>>;
    std::vector<Saved>::iterator find_saved(const char* name) {
        for (auto it = saved_env.begin(); it != saved_env.end(); ++it)
            if (it->first == name) return it;
        return saved_env.end();
    }
    std::string saved_cwd;
    std::vector<Saved> saved_env;
};

} // namespace vosku::testing_platform
