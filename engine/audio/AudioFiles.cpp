/*
 * Turns a requested sound name into existing files by trying the name itself, if its extension is
 * not on the undecodable list, and then the same base name with other extensions. The probing goes
 * through FileUtils, and resolve takes the first result or logs that there is none. Only
 * extensions are judged; file contents are not opened here.
 */
#include "engine/audio/AudioFiles.h"

#include <algorithm>
#include <cctype>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// The extension of `path` in lower case, dot included; "" when it has none.
std::string extensionOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "v1.2/boom" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return "";
    }
    std::string ext = path.substr(dot);
    // The unsigned char parameter matters, since std::tolower is undefined for negative char
    // values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string withoutExtension(const std::string& path) {
    const std::string ext = extensionOf(path);
    return path.substr(0, path.size() - ext.size());
}

// A full path for `name`, or "" when missing; asks isFileExist first so that probing for
// siblings that are not there does not log.
std::string existingPath(const std::string& name) {
    auto* files = FileUtils::getInstance();
    if (!files->isFileExist(name)) {
        return "";
    }
    return files->fullPathForFilename(name);
}

}  // namespace

bool AudioFiles::isDecodable(const std::string& path) {
    static const char* const kUndecodable[] = {".m4a", ".aac", ".mp4", ".m4b"};
    const std::string ext = extensionOf(path);
    return std::none_of(std::begin(kUndecodable), std::end(kUndecodable),
                        [&](const char* e) { return ext == e; });
}

std::vector<std::string> AudioFiles::candidates(const std::string& name) {
    std::vector<std::string> found;
    if (name.empty()) {
        return found;
    }
    const std::string ext = extensionOf(name);
    if (isDecodable(name)) {
        const std::string path = existingPath(name);
        if (!path.empty()) {
            found.push_back(path);
        }
    }
    // For "theme.m4a" the name itself is skipped and theme.ogg, theme.wav and theme.mp3 are tried;
    // for "hit.mp3" that file comes first, then hit.ogg and hit.wav.
    const std::string base = withoutExtension(name);
    for (const char* sibling : {".ogg", ".wav", ".mp3"}) {
        if (ext == sibling) {
            continue;
        }
        const std::string path = existingPath(base + sibling);
        // Different names may resolve to one full path, which is then listed once.
        if (!path.empty() && std::find(found.begin(), found.end(), path) == found.end()) {
            found.push_back(path);
        }
    }
    return found;
}

std::string AudioFiles::resolve(const std::string& name) {
    const auto found = candidates(name);
    if (found.empty()) {
        logWarning("audio: no playable file for \"%s\"", name.c_str());
        return "";
    }
    return found.front();
}

}  // namespace eng
