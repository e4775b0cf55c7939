// Terminal test and window size of a stream, on a pseudo-terminal and on a pipe.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vosku {
namespace {

// Asks for the terminal test and the window size on three kinds of stream: a pseudo-terminal with
// a known size, the same one reporting zero by zero, and a pipe. The size is set through the slave
// side, which is also the stream under test.
TEST(Console, SizeOfATerminalAndOfAPipe) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    struct winsize size {};
    size.ws_col = 132;
    size.ws_row = 43;
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
    std::FILE* terminal = ::fdopen(slave, "w");
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(sys_isatty(terminal));
    int columns = 0, lines = 0;
    ASSERT_TRUE(console_size(terminal, &columns, &lines));
    EXPECT_EQ(columns, 132);
    EXPECT_EQ(lines, 43);
    size.ws_col = 0; // a terminal that reports no size
    size.ws_row = 0;
    ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
    // Values that neither the earlier size nor a zero could produce, so they show that a failed
    // query leaves the caller's numbers alone.
    columns = lines = 7;
    EXPECT_FALSE(console_size(terminal, &columns, &lines));
    EXPECT_EQ(columns, 7);
    // Also closes slave, which the stream took over in fdopen, so only the master is left to
    // close.
    std::fclose(terminal);
    ::close(master);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::FILE* pipe_stream = ::fdopen(ends[1], "w");
    EXPECT_FALSE(sys_isatty(pipe_stream));
    EXPECT_FALSE(console_size(pipe_stream, &columns, &lines));
    EXPECT_FALSE(sys_isatty(nullptr));
    std::fclose(pipe_stream);
    ::close(ends[0]);
}

} // namespace
} // namespace vosku
