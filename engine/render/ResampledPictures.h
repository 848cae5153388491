#pragma once
// ResampledPictures: pictures resampled once at the size and sub-pixel place they are
// drawn, so that a frame that shows them again copies or blends their pixels instead of
// filtering them anew. A frame at a scale that is not one texel a pixel (the double-resolution
// set at most window sizes) would otherwise filter every picture on every frame.
//
// A picture is resampled on the second request for the same placement (a moving or zooming
// picture asks for a new one every frame and is better drawn directly). The pixels are the
// filter's samples before any tint or fade, so drawing them with the quad's paint gives the
// pixels of the direct way to within one level. Entries nobody asked for in a while, or past a
// budget of bytes, are dropped. Internal to the renderer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class ResampledPictures {
public:
    // What makes two requests the same picture: the texels drawn, the scale, the place of the
    // picture's first pixel in texels (16.16, the fraction being what matters) and the pixel
    // size it is drawn at.
    struct Key {
        uint32_t generation = 0;  // unique per texture content
        int sx = 0, sy = 0, sw = 0, sh = 0;
        double a = 0, b = 0, c = 0, d = 0;  // pixels to texels (no translation)
        int64_t u0 = 0, v0 = 0;     // texel of pixel (x0, y0)'s centre, minus x0 and y0 steps
        int width = 0, height = 0;  // pixels covered by the whole picture

        bool operator==(const Key& o) const {
            return generation == o.generation && sx == o.sx && sy == o.sy && sw == o.sw &&
                   sh == o.sh && a == o.a && b == o.b && c == o.c && d == o.d && u0 == o.u0 &&
                   v0 == o.v0 && width == o.width && height == o.height;
        }
    };
    // A stretch of a row of a picture: pixels [from, to), every one fully opaque, or some not.
    struct Run {
        int from = 0, to = 0;
        bool opaque = false;
    };
    // A resampled picture: width × height pixels, the first at the first pixel of the
    // placement that made it. Row j's pixels that are not fully transparent lie in
    // runs[rows[j]] up to runs[rows[j + 1]], left to right (a frame's empty middle, the room
    // between a canvas's strokes, costs nothing to draw).
    struct Picture {
        Key key;
        std::vector<uint32_t> pixels;
        std::vector<Run> runs;
        std::vector<uint32_t> rows;
        bool opaque = false;
        uint64_t lastUse = 0;
        uint64_t lastFrame = 0;
    };

    // The budget of bytes kept; the least recently used go first past it.
    void setBudget(size_t bytes) { _budget = bytes; }
    size_t budget() const { return _budget; }
    // Bytes held now.
    size_t bytes() const { return _bytes; }
    size_t count() const { return _pictures.size(); }

    // The kept picture for `key`; when there is none and `key` was asked for before, `make`
    // fills a new one (its pixels and opacity; the runs are found here) and it is kept.
    // Null when the caller should draw directly.
    template <typename Make>
    const Picture* find(const Key& key, Make&& make) {
        ++_clock;
        for (auto& p : _pictures) {
            if (p->key == key) {
                p->lastUse = _clock;
                p->lastFrame = _frame;
                return p.get();
            }
        }
        if (!seenBefore(key)) {
            return nullptr;
        }
        const size_t size = static_cast<size_t>(key.width) * key.height * 4;
        if (size > _budget) {
            return nullptr;
        }
        if (!makeRoom(size)) {
            return nullptr;
        }
        auto picture = std::make_unique<Picture>();
        picture->key = key;
        picture->pixels.assign(static_cast<size_t>(key.width) * key.height, 0u);
        make(*picture);
        findRuns(*picture);
        picture->lastUse = _clock;
        picture->lastFrame = _frame;
        _bytes += size;
        _pictures.push_back(std::move(picture));
        return _pictures.back().get();
    }

    // A frame begins: pictures no frame asked for in the last `idleFrames` are dropped (a
    // screen that went takes its pictures with it).
    void nextFrame(uint64_t idleFrames);
    // Drops everything (a resize: every placement changes).
    void clear();

private:
    bool seenBefore(const Key& key);
    // Drops the least recently used pictures until `size` more bytes fit; false (nothing
    // dropped) when only pictures this frame drew could go: a screen whose pictures outgrow
    // the budget keeps those that fit instead of making every one anew each frame.
    bool makeRoom(size_t size);
    static void findRuns(Picture& picture);

    std::vector<std::unique_ptr<Picture>> _pictures;
    std::vector<Key> _asked;  // recent requests not kept yet, oldest first
    size_t _bytes = 0;
    size_t _budget = 64u << 20;
    uint64_t _clock = 0;
    uint64_t _frame = 0;
};

}  // namespace eng
