// The one temporary-directory fixture.
#include "tests/support/temp_tree.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/drives.h"
#include "platform/paths.h"

namespace vosku::test_support {

namespace fs = std::filesystem;

void TempTree::SetUp() {
    char pattern[] = "/tmp/vosku-tree-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = fs::canonical(pattern).string();
    char* old = ::getcwd(nullptr, 0);
    saved_cwd_ = old != nullptr ? old : "/";
    std::free(old);
    ASSERT_EQ(::chdir(root.c_str()), 0);
    drives_init(); // the drives' directories start where the test is
}

void TempTree::TearDown() {
    if (::chdir(saved_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << saved_cwd_;
    env_.restore();
    drives_init();
    // A test may have taken rights away: give them back to the owner so that all goes.
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root, ignored);
}

std::string TempTree::os2(const std::string& relative) const {
    std::string host = relative.empty() ? root : path(relative);
    std::string converted;
    EXPECT_EQ(from_host(host.c_str(), converted), 0u) << host;
    return converted;
}

void TempTree::make_dir(const std::string& relative) {
    fs::create_directories(path(relative));
}

void TempTree::make_file(const std::string& relative, const std::string& content) {
    fs::path file = path(relative);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

void TempTree::make_program(const std::string& relative, const std::string& content) {
    make_file(relative, content);
    fs::permissions(path(relative), fs::perms::owner_all, fs::perm_options::add);
}

std::string TempTree::read_file(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void TempTree::map_d() {
    set_env("VOSKU_DRIVES", ("D=" + root).c_str());
    drives_init();
}

} // namespace vosku::test_support
