#pragma once
// TextureCache: one Texture2D per picture file, keyed by the file's resolved path, so every
// sprite of the same file shares its pixels. A picture's file is read for its size when asked
// for and decoded when first drawn. removeUnusedTextures() (also run by
// Director::purgeCachedData, which the Director runs after every change of screen) drops the
// textures only the cache still holds.

#include <string>
#include <unordered_map>

#include "engine/core/Singleton.h"
#include "engine/render/Texture2D.h"

namespace eng {

class Image;

class TextureCache : public Singleton<TextureCache> {
public:
    // Pixels per design unit above which pictures come from the double-resolution set (the
    // search folder's "-2x" twin) where it has them; their content size stays that of the
    // plain picture.
    static constexpr float kDoubleResolutionFrom = 1.5f;

    // The texture of a picture file, loaded on first use; null (plus one log line) when the
    // file is missing or broken. The cache keeps one reference.
    Texture2D* addImage(const std::string& path);
    // Makes a texture from an image and keeps it under `key`; an existing key is returned as is.
    Texture2D* addImage(const Image* image, const std::string& key);
    // The cached texture of a file name or key, or null without loading.
    Texture2D* getTextureForKey(const std::string& key) const;
    // Forgets one texture (sprites using it keep their own reference).
    void removeTexture(Texture2D* texture);
    // Forgets the texture of a file name or key.
    void removeTextureForKey(const std::string& key);
    // Forgets every texture that nothing but the cache holds.
    void removeUnusedTextures();
    // Forgets everything.
    void removeAllTextures();
    // Number of cached textures.
    size_t getTextureCount() const { return _textures.size(); }
    // Bytes of decoded pixels the cached textures hold now.
    size_t getPixelBytes() const;
    // Frees the pixels of double-resolution pictures from files, of at least `leastBytes`, that
    // nothing asked for in the last `idleTicks` Texture2D::tick()s (a screen covered by another, a
    // picture the renderer keeps resampled at its drawn size); they are decoded again when next
    // needed. Returns the bytes freed.
    size_t dropIdlePixels(uint64_t idleTicks, size_t leastBytes);

private:
    friend class Singleton<TextureCache>;
    TextureCache() = default;
    // Registers with the Director's purge.
    void onCreated();
    // The double-resolution twin of the picture at `full` when the view's scale calls for it
    // and the twin exists, else "".
    std::string doubleResolutionPath(const std::string& full) const;

    std::unordered_map<std::string, Texture2D*> _textures;
};

}  // namespace eng
