#include "Classes/bridge/PlatformBridge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>

#include "engine/core/AtomicFile.h"
#include "engine/core/Core.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Render.h"

namespace {

std::string homeDir() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : ".";
}

// XDG_PICTURES_DIR from the user's user-dirs.dirs, with $HOME expanded; empty when unset.
std::string xdgPicturesDir() {
    std::string configHome;
    // An empty variable counts as unset, so the search falls back to .config in the home folder.
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c != nullptr && *c != '\0') {
        configHome = c;
    } else {
        configHome = homeDir() + "/.config";
    }
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        // Only a line that starts with the key matches, so commented-out or indented entries are
        // passed over.
        if (line.compare(0, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // With HOME set to /home/u, the quoted value "$HOME/Art" loses its quotes above and
        // becomes /home/u/Art here. Other variables are left as written.
        if (value.compare(0, 5, "$HOME") == 0) {
            value = homeDir() + value.substr(5);
        }
        // The first matching line ends the search. An empty value is returned as it is, and
        // getSDCardPath treats it like a missing entry.
        return value;
    }
    return "";
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string localTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    // No colons: FAT and exFAT sticks and Windows shares refuse them.
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Whether `link` failed because the file system has no hard links (FAT, exFAT, some shares).
bool noHardLinks(int error) {
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK ||
           error == ENOSYS || error == EXDEV;
}

// Gives the complete temporary `tmp` the first free name of "<name>.jpg", "<name> (2).jpg"...
// in `dir`. The name is claimed exclusively, so a picture another game saves into the same
// folder at the same moment is never replaced; `file` is the name taken.
bool claimName(const std::string& tmp, const std::string& dir, const std::string& name,
               std::string* file) {
    constexpr int kMaxTries = 10000;
    for (int n = 1; n <= kMaxTries; ++n) {
        *file = dir + "/" + name + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".jpg";
        if (::link(tmp.c_str(), file->c_str()) == 0) {
            ::unlink(tmp.c_str());
            return true;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (!noHardLinks(errno)) {
            eng::logWarning("saveToAlbum: cannot name the picture %s: %s", file->c_str(),
                            std::strerror(errno));
            return false;
        }
        // No links here: claim the name with an empty file of our own, then put the picture
        // in its place.
        const int fd = ::open(file->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            eng::logWarning("saveToAlbum: cannot create %s: %s", file->c_str(),
                            std::strerror(errno));
            return false;
        }
        ::close(fd);
        if (std::rename(tmp.c_str(), file->c_str()) == 0) {
            return true;
        }
        eng::logWarning("saveToAlbum: cannot rename the picture to %s: %s", file->c_str(),
                        std::strerror(errno));
        ::unlink(file->c_str());
        return false;
    }
    eng::logWarning("saveToAlbum: %d pictures named %s already", kMaxTries, name.c_str());
    return false;
}

}  // namespace

const char* const DeviceServices::kTemporaryName = "picture.jpg";

bool DeviceServices::writePicture(const eng::Image& image, const std::string& dir,
                                  const std::string& name, std::string* file) {
    if (!image.isValid()) {
        eng::logWarning("saveToAlbum: no picture to save");
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!eng::codec::encodeJpeg(image.getData(), image.getWidth(), image.getHeight(), 90, bytes,
                                error)) {
        eng::logWarning("saveToAlbum: cannot encode the picture: %s", error.c_str());
        return false;
    }
    // Written in full under a name of its own first, so neither a failed write nor a second
    // game saving at the same moment ever leaves a broken picture.
    std::string tmp;
    const int fd = eng::createTemporaryFile(dir, kTemporaryName, &tmp);
    if (fd < 0) {
        eng::logWarning("saveToAlbum: cannot create a file in %s: %s", dir.c_str(),
                        std::strerror(errno));
        return false;
    }
    if (!eng::writeSyncAndClose(fd, bytes.data(), bytes.size())) {
        eng::logWarning("saveToAlbum: cannot write %s: %s", tmp.c_str(), std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    if (!claimName(tmp, dir, name, file)) {
        ::unlink(tmp.c_str());
        return false;
    }
    eng::syncFolder(dir);
    return true;
}

void CrossPromoService::show(MoreGameAnimationType animation,
                             const std::map<std::string, std::string>* /*parameters*/) {
    if (!hasPage()) {
        eng::log("CrossPromoService::show animation %d: no more-games page on this platform",
                 static_cast<int>(animation));
        return;
    }
    eng::log("CrossPromoService::show animation %d: %s", static_cast<int>(animation),
             m_strPage.c_str());
}

void Analytics::endSession() {
    eng::log("Analytics::endSession: no analytics on this platform");
}

DeviceServices::DeviceServices() : m_fTimeStamp(localTimeStamp) {}

void DeviceServices::doNewsBlast() {
    eng::log("DeviceServices::doNewsBlast: no news pop-up on this platform");
}

bool DeviceServices::picturesBecomeDownloads() {
#ifdef __EMSCRIPTEN__
    return true;  // the page offers each picture written here as a download
#else
    return false;
#endif
}

std::string DeviceServices::getSDCardPath() {
    if (!m_strStoragePath.empty()) {
        return m_strStoragePath;
    }
    std::string pictures = xdgPicturesDir();
    // Without a configured folder, pictures go to Pictures under the home folder.
    return pictures.empty() ? homeDir() + "/Pictures" : pictures;
}

bool DeviceServices::createDirectory(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Each parent in turn, so a fresh home without a pictures folder still works.
    for (size_t pos = path.find('/', 1);; pos = path.find('/', pos + 1)) {
        // For "/a/b" the parts are "/a" and then "/a/b". The search starts at index 1 so that the
        // leading slash does not yield an empty part. In the last round pos is npos, and substr
        // returns the whole path.
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            return false;
        }
        if (pos == std::string::npos) {
            break;
        }
    }
    // mkdir reports EEXIST for a plain file of that name too, so the final path is checked to be a
    // folder.
    return isDirectory(path);
}

void DeviceServices::refreshDCIM(const std::string& path) {
    eng::log("DeviceServices::refreshDCIM %s: no gallery to tell on this platform", path.c_str());
}

int DeviceServices::addSaveObserver(SaveObserver observer) {
    int id = m_nextSaveObserverId++;
    m_saveObservers.emplace_back(id, std::move(observer));
    return id;
}

void DeviceServices::removeSaveObserver(int handle) {
    // An unknown handle matches nothing and leaves the list as it is.
    m_saveObservers.erase(std::remove_if(m_saveObservers.begin(), m_saveObservers.end(),
                                         [handle](const auto& p) { return p.first == handle; }),
                          m_saveObservers.end());
}

void DeviceServices::removeStaleTemporaries(const std::string& albumName) {
    const std::string dir = getSDCardPath() + "/" + albumName;
    // Earlier games wrote ".<time>.partial.jpg".
    const int removed =
        eng::removeStaleTemporaries(dir, kTemporaryName, [](const std::string& file) {
            static const std::regex legacy(
                R"(\.\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.partial\.jpg)");
            return std::regex_match(file, legacy);
        });
    if (removed > 0) {
        eng::log("DeviceServices: removed %d unfinished picture(s) from %s", removed, dir.c_str());
    }
}

void DeviceServices::saveToAlbum(const eng::Image& image, const std::function<void(bool)>& done,
                                 const std::string& albumName) {
    std::string dir = getSDCardPath() + "/" + albumName;
    createDirectory(dir);  // a failure shows as a failed write below

    std::string name = m_fTimeStamp ? m_fTimeStamp() : localTimeStamp();
    // Without a sink the log line below names the picture.
    if (m_fStampSink) {
        m_fStampSink(name);
    }
    std::string file = dir + "/" + name + ".jpg";
    const bool ok = writePicture(image, dir, name, &file);
    if (!ok) {
        eng::logWarning("saveToAlbum: could not save a picture into %s", dir.c_str());
        // Told as the name the picture would have had.
        struct stat st {};
        for (int n = 2; ::stat(file.c_str(), &st) == 0; ++n) {
            file = dir + "/" + name + " (" + std::to_string(n) + ").jpg";
        }
    }
    eng::log("saveToAlbum %s %s", file.c_str(), ok ? "saved" : "failed");
    // Only observers still registered are told, each from its own copy.
    std::vector<int> ids;
    for (const auto& p : m_saveObservers) {
        ids.push_back(p.first);
    }
    for (int id : ids) {
        auto it = std::find_if(m_saveObservers.begin(), m_saveObservers.end(),
                               [id](const auto& p) { return p.first == id; });
        if (it != m_saveObservers.end() && it->second) {
            SaveObserver observer = it->second;
            observer(file, ok);
        }
    }
    if (done) {
        done(ok);
    }
    refreshDCIM(file);
}
