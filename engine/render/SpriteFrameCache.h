#pragma once
// SpriteFrameCache: named sprite frames, filled from sheet files (an XML property list naming
// a texture and the rectangle of every frame in it; the format is in docs/engine-api.md).

#include <string>
#include <unordered_map>

#include "engine/core/Singleton.h"
#include "engine/render/SpriteFrame.h"

namespace eng {

class SpriteFrameCache : public Singleton<SpriteFrameCache> {
public:
    // Loads every frame of a sheet; the texture is found beside the sheet unless named with a
    // path. False plus one log line when the sheet or its texture is missing or malformed
    // (frames read before a bad entry are kept; the bad entry is skipped and named).
    [[nodiscard]] bool addSpriteFramesWithFile(const std::string& plist);
    // Adds one frame under a name (replacing an older one).
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame of that name, or null plus one log line.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // Forgets one frame.
    void removeSpriteFrameByName(const std::string& name);
    // Forgets the frames nothing but the cache holds.
    void removeUnusedSpriteFrames();
    // Forgets every frame.
    void removeSpriteFrames();
    // True once a sheet file has been loaded.
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

private:
    friend class Singleton<SpriteFrameCache>;
    SpriteFrameCache() = default;
    // Registers with the Director's purge.
    void onCreated();

    std::unordered_map<std::string, RefPtr<SpriteFrame>> _frames;
    std::unordered_map<std::string, bool> _loadedFiles;
};

}  // namespace eng
