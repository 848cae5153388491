// Resource lookup through an ordered list of search paths, plus the writable folder for the
// user's data. Search paths are relative to the resource root unless absolute.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/Value.h"

namespace eng {

// Reads a file that must be a regular file (not a folder, a pipe or a device, which could block
// or never end) of at most `maxBytes`. False with a reason in `why` ("is not a regular file",
// "is larger than N bytes", the system's error) otherwise; `out` then holds nothing.
[[nodiscard]] bool readRegularFile(const std::string& path, size_t maxBytes, std::string* out,
                                   std::string* why);

class FileUtils : public Singleton<FileUtils> {
public:
    // The folder relative search paths start from (default: the current folder). A relative
    // folder is made absolute against the current folder now.
    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return _root; }
    // Replaces the search paths (first wins).
    void setSearchPaths(const std::vector<std::string>& paths);
    // Appends (or prepends with front=true) one search path.
    void addSearchPath(const std::string& path, bool front = false);
    // The search paths as given.
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
    // First existing file for name through the search paths (absolute names are checked as
    // they are); empty plus one log line when missing.
    std::string fullPathForFilename(const std::string& name) const;
    // True when the name resolves (no log line).
    bool isFileExist(const std::string& name) const;
    bool isAbsolutePath(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;

    // The file's contents, empty when missing (one log line).
    std::string getStringFromFile(const std::string& name) const;
    std::vector<unsigned char> getDataFromFile(const std::string& name) const;
    // An XML property list whose root is a dict; empty map + one log line when missing or
    // malformed.
    ValueMap getValueMapFromFile(const std::string& name) const;
    // Same for a list whose root is an array.
    ValueVector getValueVectorFromFile(const std::string& name) const;
    // Parses property-list text (for tests and embedded data); root must be a dict.
    ValueMap getValueMapFromString(const std::string& xml, const std::string& what) const;
    // Writes a dict as an XML property list.
    [[nodiscard]] bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const;

    // Writes text to a full path atomically (the old file or the new, never half of one);
    // false (and one log line) on failure.
    [[nodiscard]] bool writeToFile(const std::string& data, const std::string& fullPath) const;
    // The folder for the user's data, ending with '/'. Default: XDG data home + "/kidsvet/".
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);
    // Creates a folder with its parents; true if it exists afterwards.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    // Forgets resolved names (after files were added or removed).
    void purgeCachedEntries() { _cache.clear(); }

    // Back to defaults: no search paths, root ".", default writable path.
    void reset();

private:
    friend class Singleton<FileUtils>;
    FileUtils();
    std::string resolve(const std::string& name) const;

    std::string _root = ".";
    std::vector<std::string> _searchPaths;
    std::string _writable;
    mutable std::unordered_map<std::string, std::string> _cache;
};

}  // namespace eng
