// The one temporary-directory fixture: a fresh directory per test, made the working directory
// and the current directory of its drive; files made in it; variables set for the test only.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/env_guard.h"

namespace vosku::test_support {

class TempTree : public ::testing::Test {
protected:
    void SetUp() override;
    // Puts the environment, the working directory and the drive map back and removes the tree
    // (whatever its modes).
    void TearDown() override;

    // Sets (a null value removes) a variable for this test only.
    void set_env(const char* name, const char* value) { env_.set(name, value); }

    // The host path of a name relative to the tree.
    std::string path(const std::string& relative) const { return root + "/" + relative; }
    // The OS/2 form of that path through the current drive map ("C:\tmp\vosku-tree-Ab12Cd\x").
    std::string os2(const std::string& relative = "") const;

    void make_dir(const std::string& relative);
    // Makes the file (and the directories above it) holding `content`.
    void make_file(const std::string& relative, const std::string& content = "");
    // The same, executable by its owner.
    void make_program(const std::string& relative, const std::string& content);
    static std::string read_file(const std::string& host);

    // Maps D: to the tree and rebuilds the drive map.
    void map_d();

    std::string root; // host path, symbolic links resolved

private:
    EnvGuard env_;
    std::string saved_cwd_;
};

} // namespace vosku::test_support
