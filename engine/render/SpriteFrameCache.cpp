/*
 * Reads sprite sheets into one map of named frames and serves them by name. A sheet is resolved to
 * a path, parsed, matched with its texture, and then checked entry by entry against the texture's
 * pixel size. Names are shared by all sheets, so a later frame replaces an earlier one of the same
 * name. Frames stay until they are removed by name, by a purge of unused ones or all at once.
 */
#include "engine/render/SpriteFrameCache.h"

#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"
#include "engine/render/TextureCache.h"

namespace eng {

void SpriteFrameCache::onCreated() {
    // The callback holds a bare `this`, so the cache must live as long as the Director may call
    // it.
    Director::getInstance()->addPurgeCallback([this] { removeUnusedSpriteFrames(); });
}

namespace {

const Value* find(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Accepts null, so numberOr() can pass on a missing key. A number written as a string does not
// count and yields the fallback.
bool isNumber(const Value* v) {
    return v && (v->getType() == Value::Type::INTEGER || v->getType() == Value::Type::FLOAT ||
                 v->getType() == Value::Type::DOUBLE);
}

float numberOr(const ValueMap& map, const char* key, float fallback) {
    const Value* v = find(map, key);
    return isNumber(v) ? v->asFloat() : fallback;
}

}  // namespace

// False does not mean that nothing was added: after a bad entry the loop goes on, and the good
// frames are kept.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    auto* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(plist);
    if (full.empty()) {
        return false;
    }
    const ValueMap root = files->getValueMapFromFile(full);
    const Value* frames = find(root, "frames");
    const Value* textureName = find(root, "texture");
    if (!frames || frames->getType() != Value::Type::MAP || !textureName ||
        textureName->getType() != Value::Type::STRING) {
        logWarning("SpriteFrameCache: %s is not a sprite sheet (needs \"texture\" and \"frames\")",
                   full.c_str());
        return false;
    }
    std::string texturePath = textureName->asString();
    // A relative name is tried beside the sheet first: "menu.png" in /a/ui/menu.plist becomes
    // /a/ui/menu.png. If no such file exists, the name goes to the texture cache as written.
    if (!texturePath.empty() && texturePath[0] != '/') {
        const auto slash = full.find_last_of('/');
        const std::string besideSheet =
            (slash == std::string::npos ? std::string() : full.substr(0, slash + 1)) + texturePath;
        if (files->isFileExist(besideSheet)) {
            texturePath = besideSheet;
        }
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        logWarning("SpriteFrameCache: the texture of %s cannot be loaded", full.c_str());
        return false;
    }
    bool allGood = true;
    for (const auto& entry : frames->asValueMap()) {
        if (entry.second.getType() != Value::Type::MAP) {
            logWarning("SpriteFrameCache: frame \"%s\" of %s is not a dictionary; skipped",
                       entry.first.c_str(), full.c_str());
            allGood = false;
            continue;
        }
        const ValueMap& f = entry.second.asValueMap();
        // The fallbacks make a missing key fail the test below, while a missing source size or
        // offset further down means an untrimmed frame. In a texture 64 wide, x 48 with width 16
        // just fits and width 17 is skipped.
        const float x = numberOr(f, "x", -1);
        const float y = numberOr(f, "y", -1);
        const float w = numberOr(f, "width", 0);
        const float h = numberOr(f, "height", 0);
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > texture->getPixelsWide() ||
            y + h > texture->getPixelsHigh()) {
            logWarning("SpriteFrameCache: frame \"%s\" of %s lies outside its texture; skipped",
                       entry.first.c_str(), full.c_str());
            allGood = false;
            continue;
        }
        const Size original(numberOr(f, "sourceWidth", w), numberOr(f, "sourceHeight", h));
        const Vec2 offset(numberOr(f, "offsetX", 0), numberOr(f, "offsetY", 0));
        addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(x, y, w, h), offset, original),
                       entry.first);
    }
    // Recorded under the name as passed, not the resolved path, so isSpriteFramesWithFileLoaded()
    // must be asked with the same spelling.
    _loadedFiles[plist] = true;
    return allGood;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) {
        _frames[name] = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it == _frames.end()) {
        logWarning("SpriteFrameCache: no sprite frame named \"%s\"", name.c_str());
        return nullptr;
    }
    // The pointer is borrowed from the map; a caller keeping it past a removal needs its own
    // reference.
    return it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    _frames.erase(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A count of 1 is the map's own reference. Sprites copy the texture and rectangle out of a
        // frame without holding it, so a frame on screen can go here while its sprite keeps
        // drawing.
        if (it->second->getReferenceCount() == 1) {
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    _frames.clear();
    // Only here are the sheet records dropped; removing single or unused frames leaves their sheet
    // marked as loaded.
    _loadedFiles.clear();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFiles.count(plist) != 0;
}

}  // namespace eng
