#include "engine/render/TextureCache.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <filesystem>
#include <system_error>

#include "engine/core/Director.h"
#include "engine/core/View.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace eng {

void TextureCache::onCreated() {
    // Last, once the caches that hold textures (sprite frames, drawing records) let theirs go.
    Director::getInstance()->addPurgeCallback([this] { removeUnusedTextures(); },
                                              Director::PurgeOrder::Last);
#ifdef __GLIBC__
    // Pictures are large and come and go with the screens: a fixed threshold keeps every
    // block of pixels in a mapping of its own, handed back to the system when freed, where the
    // allocator's sliding one would soon keep them in a heap that only grows.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

size_t TextureCache::getPixelBytes() const {
    size_t bytes = 0;
    for (const auto& entry : _textures) {
        if (entry.second->hasPixels()) {
            bytes += entry.second->getPixelBytes();
        }
    }
    return bytes;
}

size_t TextureCache::dropIdlePixels(uint64_t idleTicks, size_t leastBytes) {
    const uint64_t now = Texture2D::useClock();
    size_t freed = 0;
    for (const auto& entry : _textures) {
        Texture2D* t = entry.second;
        if (t->hasPixels() && t->isFromFile() && t->getContentScale() > 1.f &&
            t->getPixelBytes() >= leastBytes && t->getLastPixelUse() + idleTicks < now &&
            t->dropPixels()) {
            freed += t->getPixelBytes();
        }
    }
    return freed;
}

std::string TextureCache::doubleResolutionPath(const std::string& full) const {
    // Worth it only where a design unit covers more than 1.5 frame pixels.
    View* view = Director::getInstance()->getView();
    // The larger axis decides: scales of 1.2 and 1.8 look for a twin, while exactly 1.5 on both
    // axes stays with the plain picture.
    if (view == nullptr ||
        std::max(view->getScaleX(), view->getScaleY()) <= kDoubleResolutionFrom) {
        return std::string();
    }
    // The picture found in a search folder F has its double-resolution twin under F-2x.
    FileUtils* files = FileUtils::getInstance();
    for (const std::string& folder : files->getSearchPaths()) {
        std::string dir =
            files->isAbsolutePath(folder) ? folder : files->getResourceRoot() + "/" + folder;
        while (!dir.empty() && dir.back() == '/') {
            dir.pop_back();
        }
        // The slash is part of the comparison, so folder "/data/res" does not claim
        // "/data/resources/a.png".
        if (dir.empty() || full.compare(0, dir.size() + 1, dir + "/") != 0) {
            continue;
        }
        // With dir "/data/res", the file "/data/res/ui/a.png" gives "/data/res-2x/ui/a.png".
        const std::string twin = dir + "-2x/" + full.substr(dir.size() + 1);
        std::error_code ec;
        if (std::filesystem::is_regular_file(twin, ec)) {
            return twin;
        }
        // The first folder that contains the file settles it; later search folders are not tried
        // when its twin is absent.
        break;
    }
    return std::string();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    auto found = _textures.find(path);
    if (found != _textures.end()) {
        return found->second;
    }
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        return nullptr;  // FileUtils has logged the missing file
    }
    float contentScale = 1.f;
    const std::string sharper = doubleResolutionPath(full);
    if (!sharper.empty()) {
        full = sharper;
        contentScale = 2.f;
    }
    found = _textures.find(full);
    if (found != _textures.end()) {
        return found->second;
    }
    // Only the size is read now (the file checked whole): the pixels are decoded when a
    // screen first draws the picture.
    int width = 0, height = 0;
    if (!Image::probeFile(full, width, height)) {
        return nullptr;  // Image has logged why
    }
    auto* texture = new Texture2D();
    if (!texture->initWithFile(full, width, height)) {
        logWarning("TextureCache: cannot make a texture of %s", full.c_str());
        texture->release();
        return nullptr;
    }
    texture->setContentScale(contentScale);
    texture->setPath(full);
    _textures[full] = texture;
    return texture;
}

Texture2D* TextureCache::addImage(const Image* image, const std::string& key) {
    // An existing key wins before the image is looked at, so even a null image returns the cached
    // texture.
    auto found = _textures.find(key);
    if (found != _textures.end()) {
        return found->second;
    }
    if (!image || !image->isValid()) {
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(*image)) {
        texture->release();
        return nullptr;
    }
    texture->setPath(key);
    _textures[key] = texture;
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = _textures.find(key);
    if (found == _textures.end() && !key.empty()) {
        auto* files = FileUtils::getInstance();
        if (files->isFileExist(key)) {
            found = _textures.find(files->fullPathForFilename(key));
        }
    }
    return found == _textures.end() ? nullptr : found->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            it->second->release();
            _textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    Texture2D* texture = getTextureForKey(key);
    if (texture) {
        removeTexture(texture);
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : _textures) {
        entry.second->release();
    }
    _textures.clear();
}

}  // namespace eng
