// Runs a program as a child process with its output in files, for the end-to-end tests.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct ProcessResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] is the program path) in `cwd` (default: `workDir`) with the current
// environment changed by `env` (an empty value removes the variable); waits for it to end.
// Its output goes through files in `workDir`.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& workDir,
                         const std::map<std::string, std::string>& env = {},
                         const std::string& cwd = "");

// A new folder of this test's own under the temporary folder (made with mkdtemp, so two
// checkouts testing at once never share one), removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// Whether a program is found on PATH.
bool onPath(const std::string& program);

}  // namespace e2e
