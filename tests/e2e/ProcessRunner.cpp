/*
 * Runs a child process to its end and hands back its exit status with everything it printed. The
 * child's output goes to two files that the parent reads after the wait, so a large output cannot
 * fill a pipe and block the child. Temporary folders and a search of PATH complete the helpers.
 */
#include "ProcessRunner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TempFolder::TempFolder(const std::string& prefix) {
    // mkdtemp overwrites the six X characters in place, so it needs a writable copy that ends in a
    // null byte.
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a folder %s: %s\n", pattern.c_str(),
                     std::strerror(errno));
        std::abort();
    }
    _path = buf.data();
}

TempFolder::~TempFolder() {
    // The error_code form does not throw on a failed removal, which matters inside a destructor.
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::map<std::string, std::string>& env, const std::string& cwd) {
    ProcessResult result;
    // These paths are opened after the child has changed its folder, so workDir has to be
    // absolute.
    const std::string outPath = workDir + "/process.out";
    const std::string errPath = workDir + "/process.err";
    pid_t pid = fork();
    if (pid < 0) {
        result.err = std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        if (chdir((cwd.empty() ? workDir : cwd).c_str()) != 0) {
            // _exit skips the exit handlers and buffered output copied from the parent. 126 marks
            // a failed setup, 127 a program that could not be started.
            _exit(126);
        }
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) {
            _exit(126);
        }
        dup2(out, 1);
        dup2(err, 2);
        for (const auto& [name, value] : env) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        // Comes after the environment changes, so a PATH given in env also decides where a name
        // without a slash is looked up.
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    // A signal may interrupt the wait before the child has ended; the wait then starts again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 9 gives 137, apart from the ordinary small exit codes.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace e2e
