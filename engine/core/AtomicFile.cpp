/*
 * Writes all bytes to a temporary file and puts it in place only after the flush and close
 * succeeded, so an error on the way leaves the target as it was.
 */
#include "engine/core/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace eng {

bool writeFileAtomically(const std::string& path, const std::string& data, std::string* why) {
    auto failed = [why](const char* what) {
        if (why != nullptr) {
            *why = std::string(what) + ": " + std::strerror(errno);
        }
        return false;
    };
    // Same directory as the target, since rename() cannot cross file systems.
    std::string pattern = path + ".XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return failed("cannot create a temporary file");
    }
    const std::string tmp(name.data());
    // mkstemp makes the file private; a settings file or a picture is an ordinary file.
    ::fchmod(fd, 0644);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // close and unlink may change errno, which failed() turns into the message.
            int saved = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = saved;
            return failed("write failed");
        }
        // A write may be partial: if 6 of 10 bytes are taken, the next round sends the other 4.
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return failed("cannot flush");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return failed("cannot replace the file");
    }
    return true;
}

}  // namespace eng
