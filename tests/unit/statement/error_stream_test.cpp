// The error stream of a built-in: descriptor 2 on the statement's target while it runs, and back
// where it was afterwards however the built-in ends.
#include "statement/error_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

#include "statement/arglist.h"
#include "tests/support/temp_tree.h"

namespace vosku {
namespace {

using ErrorStreamTest = test_support::TempTree;

// The file descriptor 2 stands for.
struct stat standard_error() {
    struct stat info {};
    ::fstat(2, &info);
    return info;
}

// A built-in that writes a message and then throws (as one that runs out of memory does) leaves
// its message in the file, and descriptor 2 is the one from before.
TEST_F(ErrorStreamTest, PutBackAlsoWhenTheBuiltInThrows) {
    const struct stat before = standard_error();
    EXPECT_THROW(
        {
            ArgList args("x 2>err");
            args.parse_statement();
            ErrorStream errors(args);
            if (!errors.ok()) throw std::logic_error("the target was not opened");
            std::fputs("inside\n", stderr);
            throw std::runtime_error("the built-in failed");
        },
        std::runtime_error);
    const struct stat after = standard_error();
    EXPECT_EQ(before.st_dev, after.st_dev);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(read_file(path("err")), "inside\n");
}

} // namespace
} // namespace vosku
