/*
 * Replaces a file by writing a sibling temporary and renaming it into place, and clears out
 * temporaries that were left behind. The write path creates the temporary, writes and syncs it,
 * renames it, then syncs the folder; a failure before the rename succeeds unlinks the temporary
 * and reports errno. The cleanup path parses the same name pattern back into a process id, so the
 * pattern built in createTemporaryFile and the parsing in writerOf must change together.
 */
#include "engine/core/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace eng {
namespace {

constexpr const char* kSuffix = ".tmp";
// Seconds. A live process id may be a reused number or belong to another machine's writer, so age
// decides in the end.
constexpr std::time_t kForeignAge = 60 * 60;
constexpr std::time_t kLegacyAge = 60;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process id in ".<name>.<pid>.XXXXXX.tmp", or 0 when `file` is not such a name.
long writerOf(const std::string& file, const std::string& name) {
    const std::string head = "." + name + ".";
    // Six random characters plus the suffix, 10 in all. For name "a.txt", ".a.txt.42.Ab12Cd.tmp"
    // has 20 characters and a head of 7, so the digits are the 20 - 10 - 1 - 7 = 2 characters
    // "42".
    const size_t tail = 6 + std::strlen(kSuffix);
    if (file.size() <= head.size() + 1 + tail || file.compare(0, head.size(), head) != 0 ||
        file.compare(file.size() - std::strlen(kSuffix), std::string::npos, kSuffix) != 0 ||
        file[file.size() - tail - 1] != '.') {
        return 0;
    }
    const std::string digits = file.substr(head.size(), file.size() - tail - 1 - head.size());
    // Nine digits at most keep strtol within range even where long is 32 bits.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return std::strtol(digits.c_str(), nullptr, 10);
}

bool running(long pid) {
    // Signal 0 delivers nothing and only tests for existence. Errors other than ESRCH, such as
    // EPERM for another user's process, count as running.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

int createTemporaryFile(const std::string& dir, const std::string& name, std::string* tmpPath) {
    std::string pattern = dir + "/." + name + "." + std::to_string(static_cast<long>(::getpid())) +
                          ".XXXXXX" + kSuffix;
    // mkstemps overwrites the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = ::mkstemps(buf.data(), static_cast<int>(std::strlen(kSuffix)));
    if (fd < 0) {
        return -1;
    }
    // mkstemp makes the file private; a settings file or a picture is an ordinary file.
    ::fchmod(fd, 0644);
    if (tmpPath != nullptr) {
        *tmpPath = buf.data();
    }
    return fd;
}

bool writeSyncAndClose(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A zero return sets no errno, and retrying could loop forever, so it becomes an I/O
            // error.
            if (n == 0) {
                errno = EIO;
            }
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
    }
    // close may change errno, so the first failure's code is kept; a close error is reported only
    // when all before it succeeded.
    const int saved = errno;
    if (::close(fd) != 0 && ok) {
        return false;
    }
    errno = saved;
    return ok;
}

void syncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool writeFileAtomically(const std::string& path, const std::string& data, std::string* why) {
    auto failed = [why](const char* what) {
        if (why != nullptr) {
            *why = std::string(what) + ": " + std::strerror(errno);
        }
        return false;
    };
    const std::string dir = folderOf(path);
    std::string tmp;
    const int fd = createTemporaryFile(dir, fileOf(path), &tmp);
    if (fd < 0) {
        return failed("cannot create a temporary file");
    }
    if (!writeSyncAndClose(fd, data.data(), data.size())) {
        // unlink may change errno, which failed() reads afterwards.
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return failed("write failed");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(tmp.c_str());
        errno = saved;
        return failed("cannot replace the file");
    }
    syncFolder(dir);
    return true;
}

int removeStaleTemporaries(const std::string& dir, const std::string& name,
                           const std::function<bool(const std::string&)>& legacy) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) {
        return 0;
    }
    // Paths are gathered first and unlinked after closedir, so the folder isn't changed by this
    // loop while being read.
    std::vector<std::string> stale;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(d)) {
        const std::string file = entry->d_name;
        const long pid = writerOf(file, name);
        const bool ours = pid > 0 || (legacy && legacy(file));
        if (!ours) {
            continue;
        }
        struct stat st {};
        // lstat doesn't follow symbolic links, so a link with a matching name is skipped.
        if (::lstat((dir + "/" + file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        const std::time_t age = now - st.st_mtime;
        const bool gone = pid > 0 ? (!running(pid) || age > kForeignAge) : age > kLegacyAge;
        if (gone) {
            stale.push_back(dir + "/" + file);
        }
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& path : stale) {
        if (::unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace eng
