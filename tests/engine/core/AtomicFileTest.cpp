// Writing a file through a temporary: a failing step still gives the descriptor back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

#include "engine/core/AtomicFile.h"

namespace {

TEST(AtomicFileTest, AFailedWriteOrFlushStillClosesTheFile) {
    struct Case {
        const char* name;
        std::function<int()> open;  // a descriptor on which one step fails
        int error;
    };
    // The read end stays open until the loop is over. With no reader left, the write to the pipe
    // would already fail, and the flush would not be reached.
    int readEnd = -1;
    // /dev/full opens normally but refuses data with ENOSPC. A pipe accepts the three bytes and
    // then refuses fsync with EINVAL.
    const std::vector<Case> cases = {
        {"full disk", [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }, ENOSPC},
        {"written but cannot be flushed",
         [&readEnd] {
             int ends[2];
             if (::pipe(ends) != 0) {
                 return -1;
             }
             readEnd = ends[0];
             return ends[1];
         },
         EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = c.open();
        ASSERT_GE(fd, 0);
        errno = 0;
        EXPECT_FALSE(eng::writeSyncAndClose(fd, "abc", 3));
        // The error of the failed step must survive the close that follows it.
        EXPECT_EQ(errno, c.error);
        errno = 0;
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is still open";
        // EBADF proves that the descriptor number is no longer open.
        EXPECT_EQ(errno, EBADF);
    }
    ::close(readEnd);
}

}  // namespace
