/*
 * Walks down the path of one file, making each folder on it for real and linking that folder's
 * other entries back to the resources. What remains is the file's own place, left empty or filled
 * with the given contents.
 */
#include "tests/support/ResourceMirror.h"

#include <fstream>

namespace supporttest {

namespace fs = std::filesystem;

bool mirrorResources(const fs::path& resources, const fs::path& folder, const std::string& file,
                     const std::optional<std::string>& contents, std::string* error) {
    std::error_code ec;
    fs::path from = resources;
    fs::path to = folder;
    const fs::path relative(file);
    auto part = relative.begin();
    for (; part != relative.end(); ++part) {
        fs::create_directories(to, ec);
        if (ec) {
            *error = to.string() + ": " + ec.message();
            return false;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
            // For `a/b.json` the first pass links all but `a`, the second all in `a` but `b.json`.
            if (entry.path().filename() != *part) {
                fs::create_symlink(entry.path(), to / entry.path().filename(), ec);
                if (ec) {
                    *error = entry.path().string() + ": " + ec.message();
                    return false;
                }
            }
        }
        from /= *part;
        to /= *part;
    }
    if (contents) {
        // The walk made no link at this path, so the write does not reach the shipped file.
        std::ofstream out(to, std::ios::binary);
        out << *contents;
        if (!out.flush()) {
            *error = to.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

}  // namespace supporttest
