/*
 * Loads armature files on request and caches the parsed data under two linked maps: full path to
 * armature name, and name to shared data. Adding resolves the path, reads and parses the text,
 * blanks unreadable pictures, then fills both maps together; removal and name clashes must keep
 * them in step. Lookups go by armature name, so a file has to be added before its armature can be
 * found.
 */
#include "engine/anim/ArmatureDataManager.h"

#include <set>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
ArmatureDataManager* s_instance = nullptr;
}  // namespace

// Compares only with the last fault stored for this path, so "not found" twice logs once, while
// "not found" followed by "rejected: ..." logs both. The result is false in either case, so
// callers can return it directly.
bool ArmatureDataManager::refuse(const std::string& path, const std::string& fault) {
    auto it = _refused.find(path);
    if (it != _refused.end() && it->second == fault) {
        return false;  // told already
    }
    _refused[path] = fault;
    logWarning("armature file \"%s\" %s", path.c_str(), fault.c_str());
    return false;
}

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!s_instance) {
        s_instance = new ArmatureDataManager();
    }
    return s_instance;
}

void ArmatureDataManager::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    if (path.empty() || !files->isFileExist(path)) {
        return refuse(path, "not found");
    }
    std::string full = files->fullPathForFilename(path);
    if (_fileToArmature.count(full)) {
        return true;
    }
    std::string text = files->getStringFromFile(full);
    size_t slash = full.find_last_of('/');
    // Keeps the trailing slash, so "a/b/pet.ExportJson" gives "a/b/" and picture names can be
    // appended directly.
    std::string dir = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    std::string error = text.empty() ? std::string("the file is empty") : std::string();
    std::shared_ptr<ArmatureData> data;
    if (error.empty()) {
        data = ArmatureData::parse(text, dir, error);
    }
    if (!data) {
        return refuse(path, "rejected: " + error);
    }
    // Forgetting the old fault lets the same one be logged again if a later load fails.
    _refused.erase(path);
    data->sourcePath = full;

    // A missing picture only blanks the displays that use it.
    std::set<std::string> missing;
    for (const std::string& image : data->images) {
        if (!files->isFileExist(dir + image)) {
            logWarning("armature file \"%s\": picture \"%s\" not found", path.c_str(),
                       image.c_str());
            missing.insert(image);
        }
    }
    for (BoneData& bone : data->bones) {
        for (DisplayData& display : bone.displays) {
            if (missing.count(display.image)) {
                display.fullPath.clear();
            }
        }
    }

    auto old = _armatures.find(data->name);
    if (old != _armatures.end() && old->second->sourcePath != full) {
        logWarning("armature \"%s\" from \"%s\" replaces the one from \"%s\"", data->name.c_str(),
                   full.c_str(), old->second->sourcePath.c_str());
        // Without this the replaced file would still count as loaded, and adding it again would
        // return early instead of bringing its data back. It must run before the new data
        // overwrites the entry that holds the old path.
        _fileToArmature.erase(old->second->sourcePath);
    }
    _fileToArmature[full] = data->name;
    _armatures[data->name] = data;
    return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    // A file no longer on disk can still be removed, provided the caller passes the full path it
    // was stored under.
    std::string full = files->isFileExist(path) ? files->fullPathForFilename(path) : path;
    auto it = _fileToArmature.find(full);
    if (it == _fileToArmature.end()) {
        return;
    }
    auto arm = _armatures.find(it->second);
    if (arm != _armatures.end() && arm->second->sourcePath == full) {
        _armatures.erase(arm);
    }
    _fileToArmature.erase(it);
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(
    const std::string& name) const {
    auto it = _armatures.find(name);
    return it == _armatures.end() ? nullptr : it->second;
}

bool ArmatureDataManager::isFileLoaded(const std::string& path) const {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) {
        return false;
    }
    return _fileToArmature.count(files->fullPathForFilename(path)) > 0;
}

void ArmatureDataManager::clear() {
    _refused.clear();
    _fileToArmature.clear();
    _armatures.clear();
}

}  // namespace eng
