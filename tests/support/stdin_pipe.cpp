// Standard input from a pipe holding given bytes.
#include "tests/support/stdin_pipe.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace vosku::test_support {

StdinPipe::StdinPipe() : saved_(::dup(0)) {
    EXPECT_GE(saved_, 0) << "standard input cannot be kept";
}

StdinPipe::~StdinPipe() {
    if (saved_ < 0) return;
    ::dup2(saved_, 0);
    ::close(saved_);
}

void StdinPipe::feed(const std::string& bytes) {
    // A pipe holds 64 KiB without a reader; more would block the writer here.
    ASSERT_LE(bytes.size(), 65536u);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ssize_t written = bytes.empty() ? 0 : ::write(ends[1], bytes.data(), bytes.size());
    ::close(ends[1]);
    EXPECT_EQ(written, static_cast<ssize_t>(bytes.size()));
    ASSERT_GE(::dup2(ends[0], 0), 0);
    ::close(ends[0]);
}

} // namespace vosku::test_support
