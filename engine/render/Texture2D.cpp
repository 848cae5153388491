/*
 * Holds a picture as premultiplied 32-bit pixels in one block of memory that a cairo surface and a
 * pixman image both point at. A texture made from a file starts with its size only: loadPixels()
 * decodes it when the pixels are needed, and dropPixels() may free them again because the file can
 * bring them back. Marking a texture as changed cuts that link to the file and gives it a new
 * generation. Changes reported with boxes also extend a short history, from which changedSince()
 * tells what to redo.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>

#include <cairo.h>
#include <pixman.h>

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"

namespace eng {

namespace {

// Generations are unique across all textures, so a cache keyed by one never mistakes a new
// texture at a reused address for an old one.
uint32_t nextGeneration() {
    // Counting starts at 1, so 0 is free to mean no texture until the counter wraps. The plain
    // static has no locking, so textures must be set up and changed from one thread.
    static uint32_t counter = 0;
    return ++counter;
}

// Alpha must not be 0, since it is the divisor. Half of it is added to round: channel 64 at alpha
// 128 gives (16320 + 64) / 128 = 128.
uint8_t unpremultiply(uint32_t channel, uint32_t alpha) {
    const uint32_t v = (channel * 255 + alpha / 2) / alpha;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

}  // namespace

uint64_t Texture2D::s_useClock = 0;

Texture2D::~Texture2D() {
    releasePixels();
}

// The pixman image and the surface go before the buffer they may point into. The size is zeroed
// too, so callers that must keep it save it first.
void Texture2D::releasePixels() {
    if (_pixman) {
        pixman_image_unref(_pixman);
        _pixman = nullptr;
    }
    if (_surface) {
        cairo_surface_destroy(_surface);
        _surface = nullptr;
    }
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(_owned);
    _width = _height = 0;
}

// Takes over a decoded RGBA buffer and premultiplies it in place, so no second copy of the picture
// is needed. `opaque` is set only once the size checks have passed.
bool Texture2D::adopt(std::vector<uint8_t>&& rgba, int width, int height, bool& opaque) {
    releasePixels();
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    // The buffer has no padding between rows, so it can be used directly only if cairo's stride is
    // exactly four bytes a pixel.
    if (width <= 0 || height <= 0 || stride != width * 4 ||
        rgba.size() != static_cast<size_t>(width) * height * 4) {
        return false;
    }
    _owned = std::move(rgba);
    opaque = true;
    uint8_t* px = _owned.data();
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i, px += 4) {
        const uint32_t a = px[3];
        opaque = opaque && a == 255;
        // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. All four
        // bytes are read before the memcpy below overwrites them.
        const uint32_t r = (px[0] * a + 127) / 255;
        const uint32_t g = (px[1] * a + 127) / 255;
        const uint32_t b = (px[2] * a + 127) / 255;
        const uint32_t pixel = (a << 24) | (r << 16) | (g << 8) | b;
        std::memcpy(px, &pixel, 4);
    }
    // cairo does not copy or own this memory, so _owned must not be resized or freed while the
    // surface exists.
    _surface = cairo_image_surface_create_for_data(_owned.data(), CAIRO_FORMAT_ARGB32, width,
                                                   height, stride);
    if (cairo_surface_status(_surface) != CAIRO_STATUS_SUCCESS) {
        releasePixels();
        return false;
    }
    _pixman = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height,
                                       reinterpret_cast<uint32_t*>(_owned.data()), stride);
    _width = width;
    _height = height;
    if (!_pixman) {
        releasePixels();
        return false;
    }
    return true;
}

// Here cairo owns the pixels and the pixman image is a second view of them, so drawing through
// either one changes the same picture.
bool Texture2D::allocate(int width, int height) {
    releasePixels();
    if (width <= 0 || height <= 0) {
        return false;
    }
    _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(_surface);
        _surface = nullptr;
        return false;
    }
    cairo_surface_flush(_surface);
    _pixman = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, width, height,
        reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(_surface)),
        cairo_image_surface_get_stride(_surface));
    _width = width;
    _height = height;
    return _pixman != nullptr;
}

// The surface must already have the image's size. The source is read as one tightly packed block,
// while each target row starts at cairo's stride.
bool Texture2D::fill(const Image& image) {
    const uint8_t* src = image.getData();
    uint8_t* base = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    bool opaque = true;
    for (int y = 0; y < _height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + y * stride);
        for (int x = 0; x < _width; ++x, src += 4) {
            const uint32_t a = src[3];
            opaque = opaque && a == 255;
            const uint32_t r = (src[0] * a + 127) / 255;
            const uint32_t g = (src[1] * a + 127) / 255;
            const uint32_t b = (src[2] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // cairo has to be told that its pixels were written directly, or it may go on using what it
    // knew before.
    cairo_surface_mark_dirty(_surface);
    return opaque;
}

bool Texture2D::initWithImage(const Image& image) {
    if (!image.isValid() || !allocate(image.getWidth(), image.getHeight())) {
        return false;
    }
    // With no file to decode again, dropPixels() refuses this texture and its pixels stay.
    _file.clear();
    _undecodable = false;
    _opaque = fill(image);
    _opacityKnown = true;
    _generation = nextGeneration();
    _changes.clear();
    _paintedKnown = false;
    return true;
}

// Nothing is read from the file yet. The size is the caller's word, checked when decodeFile()
// runs, and until then the opacity is unknown.
bool Texture2D::initWithFile(const std::string& path, int width, int height) {
    releasePixels();
    if (path.empty() || width <= 0 || height <= 0) {
        return false;
    }
    _file = path;
    _undecodable = false;
    _width = width;
    _height = height;
    _opaque = false;
    _opacityKnown = false;
    _generation = nextGeneration();
    _changes.clear();
    _paintedKnown = false;
    return true;
}

bool Texture2D::loadPixels() const {
    // Stamped on each request, even when the pixels are already there or cannot be had.
    _lastPixelUse = s_useClock;
    if (_pixman) {
        return true;
    }
    // A file that failed once is not tried again, which saves decoding and logging it at every
    // draw.
    if (_file.empty() || _undecodable) {
        return false;
    }
    // Decoding fills in what the texture already stood for: logically nothing changes.
    return const_cast<Texture2D*>(this)->decodeFile();
}

bool Texture2D::decodeFile() {
    Image image;
    // adopt() and releasePixels() both reset the size, so the promised one is saved here. It is
    // put back on failure, so the texture keeps its dimensions although it has no pixels.
    const int width = _width, height = _height;
    const bool decoded = image.initWithFile(_file);  // logs its one line on failure
    if (decoded && (image.getWidth() != width || image.getHeight() != height)) {
        logWarning("Texture2D: %s is %dx%d, not %dx%d as when first read", _file.c_str(),
                   image.getWidth(), image.getHeight(), width, height);
    }
    bool opaque = false;
    if (!decoded || image.getWidth() != width || image.getHeight() != height ||
        !adopt(image.releaseData(), width, height, opaque)) {
        releasePixels();
        _width = width;
        _height = height;
        _undecodable = true;
        _opacityKnown = true;  // nothing is drawn: it hides nothing
        _opaque = false;
        return false;
    }
    // The generation stays as it was: decoding is not a change, so results cached under it remain
    // good.
    _opaque = opaque;
    _opacityKnown = true;
    return true;
}

bool Texture2D::dropPixels() {
    // Only pixels that the file can bring back are dropped. Size, opacity and generation are kept,
    // as the content is still the same.
    if (_file.empty() || !_pixman) {
        return false;
    }
    const int width = _width, height = _height;
    releasePixels();
    _width = width;
    _height = height;
    return true;
}

bool Texture2D::initWithSize(int width, int height) {
    if (!allocate(width, height)) {
        return false;
    }
    _file.clear();
    _undecodable = false;
    _opaque = false;
    _opacityKnown = true;
    _generation = nextGeneration();
    _changes.clear();
    // A fresh texture is known to have nothing painted, so later boxed changes can grow the
    // painted box from empty.
    _paintedKnown = true;
    _painted = {};
    return true;  // cairo hands out zeroed (transparent) pixels
}

void Texture2D::markChanged() {
    _file.clear();  // drawn into: the file no longer has these pixels
    _opacityKnown = true;
    if (_surface) {
        cairo_surface_mark_dirty(_surface);
    }
    _opaque = false;
    _generation = nextGeneration();
    // Without boxes nobody can tell what changed, so the history ends here and changedSince()
    // returns false for any earlier generation.
    _changes.clear();
    _paintedKnown = false;
}

void Texture2D::setPaintedBox(const PixelBox& box) {
    _paintedKnown = true;
    // Clips the box to the texture: x from -5 to 10 becomes 0 to 10. A box left with no area is
    // stored as all zeros.
    _painted = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, _width),
                std::min(box.y1, _height)};
    if (_painted.x0 >= _painted.x1 || _painted.y0 >= _painted.y1) {
        _painted = {};
    }
}

void Texture2D::markChanged(const PixelBox* boxes, int count) {
    const uint32_t before = _generation;
    _file.clear();
    _opacityKnown = true;
    if (_surface) {
        cairo_surface_mark_dirty(_surface);
    }
    _opaque = false;
    _generation = nextGeneration();
    // A stroke's frames ask for the changes of one or two frames; a few more cover a frame
    // that drew the picture several times.
    constexpr size_t kKept = 64;
    constexpr int kMostBoxes = 8;  // a change of more boxes is kept as the box round them all
    // Each entry names a generation and a box that changed on the way to it. Generation 7 changed
    // by boxes a and b into 8 gives {7, empty}, {8, a}, {8, b}. If the last entry is not the
    // generation just left, the history has a hole and starts afresh.
    if (_changes.empty() || _changes.back().generation != before) {
        _changes.clear();
        _changes.push_back({before, {}});  // where the known history starts
    }
    const auto clamped = [&](PixelBox b) {
        b.x0 = std::max(b.x0, 0);
        b.y0 = std::max(b.y0, 0);
        b.x1 = std::min(b.x1, _width);
        b.y1 = std::min(b.y1, _height);
        return b;
    };
    for (int i = 0; i < count && _paintedKnown; ++i) {
        const PixelBox b = clamped(boxes[i]);
        if (b.x0 >= b.x1 || b.y0 >= b.y1) {
            continue;
        }
        const bool none = _painted.x0 >= _painted.x1 || _painted.y0 >= _painted.y1;
        // The painted box only grows and may take in pixels never touched: it is an outer bound,
        // not the exact area.
        _painted = none ? b
                        : PixelBox{std::min(_painted.x0, b.x0), std::min(_painted.y0, b.y0),
                                   std::max(_painted.x1, b.x1), std::max(_painted.y1, b.y1)};
    }
    if (count > kMostBoxes) {
        PixelBox all = boxes[0];
        for (int i = 1; i < count; ++i) {
            all = {std::min(all.x0, boxes[i].x0), std::min(all.y0, boxes[i].y0),
                   std::max(all.x1, boxes[i].x1), std::max(all.y1, boxes[i].y1)};
        }
        _changes.push_back({_generation, clamped(all)});
    } else if (count == 0) {
        // An empty entry keeps the chain unbroken, so the next change still finds its predecessor
        // at the end.
        _changes.push_back({_generation, {}});
    } else {
        for (int i = 0; i < count; ++i) {
            _changes.push_back({_generation, clamped(boxes[i])});
        }
    }
    if (_changes.size() > kKept) {
        // Forget the oldest changes whole, so that what is left starts at a generation.
        size_t drop = _changes.size() - kKept;
        // With 66 entries drop starts at 2. If entries 1 and 2 are both of generation 6 and entry
        // 3 is of 7, drop moves on to 3 and the first two are erased. The remaining entry of 6
        // becomes the new starting mark, its box emptied because the step into 6 is no longer
        // fully known.
        while (drop < _changes.size() &&
               _changes[drop].generation == _changes[drop - 1].generation) {
            ++drop;
        }
        _changes.erase(_changes.begin(), _changes.begin() + static_cast<long>(drop - 1));
        _changes.front().box = {};
    }
}

bool Texture2D::changedSince(uint32_t since, std::vector<PixelBox>& boxes) const {
    boxes.clear();
    if (since == _generation) {
        return true;
    }
    size_t i = _changes.size();
    // Searching from the back stops just past the last entry of `since`, so all that follows is
    // newer. With 7, 8, 8, 9 in the history, asking for 8 returns only the box of 9. False means
    // the caller must redo the whole picture.
    while (i > 0 && _changes[i - 1].generation != since) {
        --i;
    }
    if (i == 0) {
        return false;
    }
    for (; i < _changes.size(); ++i) {
        const PixelBox& b = _changes[i].box;
        if (b.x0 < b.x1 && b.y0 < b.y1) {
            boxes.push_back(b);
        }
    }
    return true;
}

void Texture2D::clear(const Color4B& color) {
    // Loading comes first even though every pixel is overwritten, because a texture from a file
    // may have no memory to fill yet.
    if (!loadPixels()) {
        return;
    }
    const uint32_t a = color.a;
    const uint32_t pixel = (a << 24) | (((color.r * a + 127) / 255) << 16) |
                           (((color.g * a + 127) / 255) << 8) | ((color.b * a + 127) / 255);
    uint8_t* base = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    // pixman_fill counts the stride in 32-bit words, hence the division by 4.
    pixman_fill(reinterpret_cast<uint32_t*>(base), stride / 4, 32, 0, 0, _width, _height, pixel);
    // This has to come before the lines below, since it resets both the opacity and the painted
    // box that they set.
    markChanged();
    _opaque = a == 255;
    if (a == 0) {
        setPaintedBox({});
    }
}

// The caller owns the result. It is never null, but if the pixels cannot be loaded it is returned
// without a size or pixels set here.
Image* Texture2D::newImage() const {
    auto* image = new Image();
    if (!loadPixels()) {
        return image;
    }
    cairo_surface_flush(_surface);
    const uint8_t* base = cairo_image_surface_get_data(_surface);
    const int stride = cairo_image_surface_get_stride(_surface);
    image->initWithColor(_width, _height, 0, 0, 0, 0);
    uint8_t* out = image->getData();
    for (int y = 0; y < _height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + y * stride);
        for (int x = 0; x < _width; ++x, out += 4) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            // A fully transparent pixel has no colour to restore, and unpremultiply() would divide
            // by zero.
            if (a == 0) {
                continue;
            }
            // Additive blending can push a channel above alpha: clamp instead of wrapping.
            out[0] = unpremultiply((p >> 16) & 0xff, a);
            out[1] = unpremultiply((p >> 8) & 0xff, a);
            out[2] = unpremultiply(p & 0xff, a);
            out[3] = static_cast<uint8_t>(a);
        }
    }
    return image;
}

}  // namespace eng
