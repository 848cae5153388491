#include "engine/audio/AudioFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>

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

double AudioFiles::oggSeconds(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return -1.0;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le = [&data](size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) {
            v = (v << 8) | static_cast<unsigned char>(data[at + static_cast<size_t>(i)]);
        }
        return v;
    };
    // The identification header: packet type 1, "vorbis", version (4), channels (1), rate (4).
    const size_t id = data.find("\x01vorbis");
    if (data.compare(0, 4, "OggS") != 0 || id == std::string::npos || id + 16 > data.size()) {
        return -1.0;
    }
    const uint64_t rate = le(id + 12, 4);
    // The last page's granule position is the number of samples per channel in the stream.
    const size_t last = data.rfind("OggS");
    if (rate == 0 || last + 14 > data.size()) {
        return -1.0;
    }
    const uint64_t samples = le(last + 6, 8);
    if (samples == UINT64_MAX) {  // a page no packet ends on: no position
        return -1.0;
    }
    return static_cast<double>(samples) / static_cast<double>(rate);
}

}  // namespace eng
