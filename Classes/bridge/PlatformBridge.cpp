/*
 * Provides the game's outside services on a POSIX desktop. Requests for the more-games page,
 * analytics, news and the gallery are only logged, while saving a picture does real work. A save
 * picks the storage folder, creates it, writes the JPEG under a temporary name, renames it, and
 * then tells the observers, the caller and the gallery hook in that order. The service objects are
 * created on first use and not deleted.
 */
#include "Classes/bridge/PlatformBridge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "engine/core/Core.h"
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

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string localTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. Zero padding keeps the
    // names in time order when sorted as text.
    std::snprintf(buf, sizeof buf, "%d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace

CrossPromoService* CrossPromoService::getInstance() {
    static CrossPromoService* s_instance = new CrossPromoService();
    return s_instance;
}

void CrossPromoService::show(MoreGameAnimationType animation,
                             const std::map<std::string, std::string>* /*parameters*/) {
    eng::log("CrossPromoService::show animation %d: no more-games page on this platform",
             static_cast<int>(animation));
}

Analytics* Analytics::getInstance() {
    static Analytics* s_instance = new Analytics();
    return s_instance;
}

void Analytics::endSession() {
    eng::log("Analytics::endSession: no analytics on this platform");
}

DeviceServices* DeviceServices::getInstance() {
    static DeviceServices* s_instance = new DeviceServices();
    return s_instance;
}

DeviceServices::DeviceServices() : m_fTimeStamp(localTimeStamp) {}

void DeviceServices::doNewsBlast() {
    eng::log("DeviceServices::doNewsBlast: no news pop-up on this platform");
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

void DeviceServices::saveToAlbum(const eng::Image& image, const std::function<void(bool)>& done,
                                 const std::string& albumName) {
    std::string dir = getSDCardPath() + "/" + albumName;
    createDirectory(dir);  // a failure shows as a failed write below

    // An emptied m_fTimeStamp falls back to the real clock, since calling an empty std::function
    // would throw.
    std::string name = m_fTimeStamp ? m_fTimeStamp() : localTimeStamp();
    std::printf("%s\n", name.c_str());
    // A second picture in the same second gets a suffix instead of replacing the first.
    std::string file = dir + "/" + name + ".jpg";
    // Counting starts at 2: if "name.jpg" and "name (2).jpg" exist, the picture becomes "name
    // (3).jpg".
    for (int n = 2; exists(file); ++n) {
        file = dir + "/" + name + " (" + std::to_string(n) + ").jpg";
    }
    // Written under a temporary name first, so a failed write never leaves a broken picture.
    std::string temp = dir + "/." + name + ".partial.jpg";
    bool ok = image.saveToFile(temp, true);
    // Both names lie in the same folder, so the rename stays on one file system and the finished
    // picture appears in a single step.
    if (ok && std::rename(temp.c_str(), file.c_str()) != 0) {
        eng::logWarning("saveToAlbum: cannot rename %s to %s", temp.c_str(), file.c_str());
        ok = false;
    }
    if (!ok) {
        std::remove(temp.c_str());
        eng::logWarning("saveToAlbum: could not save a picture into %s", dir.c_str());
    }
    eng::log("saveToAlbum %s %s", file.c_str(), ok ? "saved" : "failed");
    // Only observers still registered are told, each from its own copy.
    std::vector<int> ids;
    // Handles are collected first because an observer may add or remove observers while it runs,
    // which would invalidate iterators into the vector. One added during this round is not told
    // about this picture.
    for (const auto& p : m_saveObservers) {
        ids.push_back(p.first);
    }
    for (int id : ids) {
        auto it = std::find_if(m_saveObservers.begin(), m_saveObservers.end(),
                               [id](const auto& p) { return p.first == id; });
        if (it != m_saveObservers.end() && it->second) {
            // The copy keeps the callable alive even if the observer removes itself during its own
            // call.
            SaveObserver observer = it->second;
            observer(file, ok);
        }
    }
    if (done) {
        done(ok);
    }
    refreshDCIM(file);
}
