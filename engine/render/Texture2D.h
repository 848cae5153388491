#pragma once
// Texture2D: a picture ready for drawing, kept as a premultiplied ARGB32 image surface.
//
// Made from an Image, from a file (through TextureCache: only its size is read until the pixels
// are first asked for, and they can be dropped and decoded again) or blank for an off-screen
// target.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Size.h"

// The pixel libraries' handles, declared here so that users of textures need neither header.
typedef struct _cairo_surface cairo_surface_t;
typedef union pixman_image pixman_image_t;

namespace eng {

class Image;
struct Color4B;

class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    // Copies an image's pixels (straight RGBA8) into the texture.
    bool initWithImage(const Image& image);
    // A width × height texture of transparent pixels (render targets draw into it).
    bool initWithSize(int width, int height);
    // A picture from the file at `path` (resolved), `width` × `height` pixels as its header
    // says (Image::probeFile): decoded when its pixels are first asked for. A file that cannot
    // be decoded then gives one log line and leaves the texture without pixels (drawn as
    // nothing).
    bool initWithFile(const std::string& path, int width, int height);

    // True while the pixels are in memory (a picture from a file may not be yet, or no more).
    bool hasPixels() const { return _pixman != nullptr; }
    // Frees the pixels of a picture from a file; the next call that needs them decodes the
    // file again, to the same pixels, and the generation stays. False, keeping them, for a
    // picture made in memory or drawn into since.
    bool dropPixels();
    // True for a picture whose pixels come from its file (and can be dropped).
    bool isFromFile() const { return !_file.empty(); }
    // Bytes the pixels take while held.
    size_t getPixelBytes() const { return size_t(_width) * size_t(_height) * 4; }
    // A count that moves on at every tick(): the value when the pixels were last asked for
    // (getPixmanImage, getCairoSurface, newImage). Pictures nothing read for a while can go.
    uint64_t getLastPixelUse() const { return _lastPixelUse; }
    static void tick() { ++s_useClock; }
    static uint64_t useClock() { return s_useClock; }

    // Width in pixels.
    int getPixelsWide() const { return _width; }
    // Height in pixels.
    int getPixelsHigh() const { return _height; }
    // Size in node units (equal to the pixel size).
    Size getContentSize() const { return Size(_width / _contentScale, _height / _contentScale); }
    // Pixels per content unit: 2 for a picture of the double-resolution set, whose content
    // size (what sprites and layouts measure) stays that of the plain picture.
    void setContentScale(float scale) { _contentScale = scale > 0.f ? scale : 1.f; }
    float getContentScale() const { return _contentScale; }

    // True when every pixel is fully opaque, which lets the renderer copy instead of blend
    // (a picture from a file is decoded the first time to know; the answer outlives a drop).
    bool isOpaque() const {
        if (!_opacityKnown) {
            loadPixels();
        }
        return _opaque;
    }
    // Call after drawing into the pixels: opacity is no longer known, caches must refresh.
    void markChanged();
    // A box of pixels [x0, x1) × [y0, y1), top row 0.
    struct PixelBox {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // The same, when only the pixels in `boxes` may have changed: the frame that shows the
    // picture then redraws only where they land.
    void markChanged(const PixelBox* boxes, int count);
    // Where the pixels may have changed since the picture had generation `since`: false when
    // that is not known (a change of the whole, or too long ago), else the boxes of every
    // change since (none when there was none).
    bool changedSince(uint32_t since, std::vector<PixelBox>& boxes) const;
    // Where the pixels hold anything not fully transparent: false when that is not known (a
    // picture from a file, a change of unknown extent), else that box, empty when every pixel
    // is transparent. A drawn target (a canvas with a few strokes) is then drawn only there.
    bool paintedBox(PixelBox& box) const {
        box = _painted;
        return _paintedKnown;
    }
    // From the renderer, after a target was drawn anew from a transparent clear: no pixel
    // outside `box` holds paint.
    void setPaintedBox(const PixelBox& box);
    // After markChanged, from a caller that knows no pixel is left see-through (the renderer,
    // for a target an opaque picture was drawn over whole).
    void markOpaque() { _opaque = true; }
    // Changes at every markChanged() and is unique among all textures, so holders of derived
    // pictures know when theirs are stale.
    uint32_t getGeneration() const { return _generation; }

    // Fills every pixel with one straight-alpha colour.
    void clear(const Color4B& color);
    // A new image (straight RGBA8, top row first) of the pixels; the caller releases it.
    Image* newImage() const;

    // The pixels for the software renderer (premultiplied a8r8g8b8), decoded first if need be;
    // null when there are none (a file that could not be decoded).
    pixman_image_t* getPixmanImage() const { return loadPixels() ? _pixman : nullptr; }
    // The same pixels as a cairo surface.
    cairo_surface_t* getCairoSurface() const { return loadPixels() ? _surface : nullptr; }

    // The resolved file this texture was loaded from ("" when made in memory).
    const std::string& getPath() const { return _path; }
    // Records the resolved path (TextureCache does this).
    void setPath(const std::string& path) { _path = path; }

private:
    bool allocate(int width, int height);
    void releasePixels();
    // Copies straight RGBA8 pixels of this texture's size in, premultiplied; true if all opaque.
    bool fill(const Image& image);
    // Makes sure the pixels are there (decoding the file if need be); false when there are
    // none. Counts as a use of the pixels.
    bool loadPixels() const;
    bool decodeFile();
    // Takes width × height straight RGBA8 pixels over as the texture's own, premultiplied in
    // place (a decoded picture needs no second copy); true if all opaque.
    bool adopt(std::vector<uint8_t>&& rgba, int width, int height, bool& opaque);

    static uint64_t s_useClock;

    cairo_surface_t* _surface = nullptr;
    pixman_image_t* _pixman = nullptr;
    std::vector<uint8_t> _owned;  // the pixels' memory when adopted, else cairo's
    int _width = 0;
    int _height = 0;
    float _contentScale = 1.f;
    bool _opaque = false;
    bool _opacityKnown = true;
    uint32_t _generation = 0;
    std::string _file;          // where the pixels come from again, for a picture from a file
    bool _undecodable = false;  // its file failed to decode once: not tried again
    mutable uint64_t _lastPixelUse = 0;
    // The last few changes of a part: the boxes of each and the generation it made.
    struct Change {
        uint32_t generation;
        PixelBox box;
    };
    std::vector<Change> _changes;
    bool _paintedKnown = false;
    PixelBox _painted;
    std::string _path;
};

}  // namespace eng
