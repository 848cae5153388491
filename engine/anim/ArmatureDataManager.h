#pragma once
// The cache of loaded armature files: files are added and removed by path, armatures are
// found by name. Armatures already built keep their data alive after a removal.

#include <map>
#include <memory>
#include <string>

#include "engine/anim/ArmatureData.h"

namespace eng {

class ArmatureDataManager {
public:
    // The one instance.
    static ArmatureDataManager* getInstance();
    // Drops the instance and everything cached (tests).
    static void destroyInstance();

    // Loads a .ExportJson file found through the search paths. Adding a loaded file again
    // does nothing. A missing, corrupt or incomplete file logs one line, adds nothing and
    // returns false; asked for again with the same fault (every screen showing the same pet)
    // it returns false quietly, until it loads or the cache is cleared.
    [[nodiscard]] bool addArmatureFileInfo(const std::string& path);
    // Forgets what the file added; unknown paths are ignored.
    void removeArmatureFileInfo(const std::string& path);
    // The data of the armature called `name`, or null.
    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    // True if the file is loaded.
    bool isFileLoaded(const std::string& path) const;
    // Forgets every file, and which faults were told.
    void clear();

private:
    ArmatureDataManager() = default;
    // Logs the fault of `path` unless it was the last one told for it; returns false.
    bool refuse(const std::string& path, const std::string& fault);

    std::map<std::string, std::string> _fileToArmature;  // full path -> armature name
    std::map<std::string, std::shared_ptr<const ArmatureData>> _armatures;
    std::map<std::string, std::string> _refused;  // path asked for -> the fault told
};

}  // namespace eng
