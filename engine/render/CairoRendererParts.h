// Helpers and limits shared by the renderer's source files. Internal to the renderer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Texture2D.h"

namespace eng {
namespace cairo_detail {

using Matrix = CairoRenderer::Matrix;

// An opaque picture hides what lies under it from the calls before it when it covers at least
// this part of the frame (1 / kLeastHider); at most kMostHiders of them count.
constexpr int64_t kLeastHider = 64;
constexpr size_t kMostHiders = 8;

// Turned pictures of at least this many texels skip the pixels that read only fully transparent
// tiles of them; the tiles of this many pictures are kept.
constexpr int64_t kLeastTiledPicture = 64 * 64;
constexpr size_t kEmptyTileSets = 16;
constexpr size_t kFlatTileSets = 8;
constexpr size_t kCellMaps = 6;     // two a turning picture, a few pictures
constexpr int64_t kEmptyShare = 4;  // at least 1 / kEmptyShare of the tiles empty
// Upright pictures resampled once for their placement take at most kResampledFrames frames'
// worth of bytes, and go when no frame asked for them in kResampledIdleFrames.
constexpr size_t kResampledFrames = 6;
constexpr uint64_t kResampledIdleFrames = 90;
// The double-resolution pictures from files, of at least kDropSourcesFrom bytes, that no frame
// needed in the last kDropSourcesAfter (kept resampled at their drawn size, or on a screen
// covered by another) give their pixels back; they are decoded again if needed.
constexpr uint64_t kDropSourcesAfter = 120;
constexpr size_t kDropSourcesFrom = 512 * 1024;

// a then b, like AffineTransform::concat.
inline Matrix mul(const Matrix& m, const Matrix& t) {
    return {m.a * t.a + m.b * t.c, m.a * t.b + m.b * t.d,          m.c * t.a + m.d * t.c,
            m.c * t.b + m.d * t.d, m.tx * t.a + m.ty * t.c + t.tx, m.tx * t.b + m.ty * t.d + t.ty};
}

inline bool inverse(const Matrix& m, Matrix& out) {
    const double det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < 1e-12) {
        return false;
    }
    const double k = 1.0 / det;
    out.a = m.d * k;
    out.b = -m.b * k;
    out.c = -m.c * k;
    out.d = m.a * k;
    out.tx = (m.c * m.ty - m.d * m.tx) * k;
    out.ty = (m.b * m.tx - m.a * m.ty) * k;
    return true;
}

inline Matrix fromAffine(const AffineTransform& t) {
    return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

inline void applyTo(const Matrix& m, double x, double y, double& ox, double& oy) {
    ox = m.a * x + m.c * y + m.tx;
    oy = m.b * x + m.d * y + m.ty;
}

// Device-pixel box of the unit square mapped by m, clipped to width × height.
inline bool unitBox(const Matrix& m, int width, int height, int& x0, int& y0, int& x1, int& y1) {
    double xs[4];
    double ys[4];
    applyTo(m, 0, 0, xs[0], ys[0]);
    applyTo(m, 1, 0, xs[1], ys[1]);
    applyTo(m, 0, 1, xs[2], ys[2]);
    applyTo(m, 1, 1, xs[3], ys[3]);
    // A hair of slack so exact pixel edges do not grow the box by a whole pixel.
    const double minX = *std::min_element(xs, xs + 4) + 1e-4;
    const double maxX = *std::max_element(xs, xs + 4) - 1e-4;
    const double minY = *std::min_element(ys, ys + 4) + 1e-4;
    const double maxY = *std::max_element(ys, ys + 4) - 1e-4;
    // Clamped in floating point first: a coordinate far off the target (or not a number at
    // all) must never be converted to int out of range.
    if (!(minX < width && maxX > 0 && minY < height && maxY > 0)) {
        return false;
    }
    x0 = static_cast<int>(std::floor(std::max(0.0, minX)));
    y0 = static_cast<int>(std::floor(std::max(0.0, minY)));
    x1 = static_cast<int>(std::ceil(std::min(static_cast<double>(width), maxX)));
    y1 = static_cast<int>(std::ceil(std::min(static_cast<double>(height), maxY)));
    return x0 < x1 && y0 < y1;
}

// An axis-aligned block of whole pixels inside the parallelogram that `toUnit` (pixels → the
// quad's unit square) maps onto [mu, 1 − mu] × [mv, 1 − mv]: every pixel of it lies wholly
// inside, a pixel from the edges. Centred on the quad, of about the largest area such a block
// can have; clipped to width × height. False when there is none.
inline bool inscribedPixels(const Matrix& toUnit, double mu, double mv, int width, int height,
                            int& x0, int& y0, int& x1, int& y1) {
    Matrix toPixels;
    if (!inverse(toUnit, toPixels) || mu >= 0.5 || mv >= 0.5) {
        return false;
    }
    double cx, cy;
    applyTo(toPixels, 0.5, 0.5, cx, cy);
    // A block of half-sizes s·(cos t, sin t) reaches s·(|a|·cos t + |c|·sin t) across in u and
    // s·(|b|·cos t + |d|·sin t) in v: the largest s for a few shapes t, the block of most area.
    double bestArea = 0, bestW = 0, bestH = 0;
    constexpr int kShapes = 32;
    for (int k = 1; k < kShapes; ++k) {
        const double t = 1.5707963267948966 * k / kShapes;
        const double dx = std::cos(t), dy = std::sin(t);
        const double ru = std::fabs(toUnit.a) * dx + std::fabs(toUnit.c) * dy;
        const double rv = std::fabs(toUnit.b) * dx + std::fabs(toUnit.d) * dy;
        if (ru <= 0 || rv <= 0) {
            continue;
        }
        const double scale = std::min((0.5 - mu) / ru, (0.5 - mv) / rv);
        const double area = scale * dx * scale * dy;
        if (area > bestArea) {
            bestArea = area;
            bestW = scale * dx;
            bestH = scale * dy;
        }
    }
    if (!(bestArea > 0) || !std::isfinite(cx + cy + bestW + bestH)) {
        return false;
    }
    // The pixels whose squares lie inside the block.
    const double left = std::clamp(std::ceil(cx - bestW), 0.0, double(width));
    const double right = std::clamp(std::floor(cx + bestW), 0.0, double(width));
    const double top = std::clamp(std::ceil(cy - bestH), 0.0, double(height));
    const double bottom = std::clamp(std::floor(cy + bestH), 0.0, double(height));
    // A pixel more off each side, for the rounding of the fixed-point steps.
    x0 = static_cast<int>(left) + 1;
    x1 = static_cast<int>(right) - 1;
    y0 = static_cast<int>(top) + 1;
    y1 = static_cast<int>(bottom) - 1;
    return x0 < x1 && y0 < y1;
}

inline bool near(double v, double target) {
    return std::fabs(v - target) < 1e-4;
}

inline bool isInteger(double v) {
    return near(v, std::round(v));
}

inline uint32_t premultipliedPixel(const Color4B& c) {
    const uint32_t a = c.a;
    return (a << 24) | (((c.r * a + 127) / 255) << 16) | (((c.g * a + 127) / 255) << 8) |
           ((c.b * a + 127) / 255);
}

inline pixman_color_t pixmanColor(const Color4B& c) {
    const uint32_t a = c.a;
    auto channel = [a](uint32_t v) { return static_cast<uint16_t>((v * a + 127) / 255 * 257); };
    return {channel(c.r), channel(c.g), channel(c.b), static_cast<uint16_t>(a * 257)};
}

inline void setTransform(pixman_image_t* image, const Matrix& m) {
    pixman_f_transform f;
    f.m[0][0] = m.a;
    f.m[0][1] = m.c;
    f.m[0][2] = m.tx;
    f.m[1][0] = m.b;
    f.m[1][1] = m.d;
    f.m[1][2] = m.ty;
    f.m[2][0] = 0;
    f.m[2][1] = 0;
    f.m[2][2] = 1;
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &f);
    pixman_image_set_transform(image, &t);
}

inline void fillImage(pixman_image_t* image, int x, int y, int w, int h, uint32_t pixel) {
    pixman_fill(pixman_image_get_data(image), pixman_image_get_stride(image) / 4, 32, x, y, w, h,
                pixel);
}

// A rectangle of a texture in content units as texels (a double-resolution picture has two
// texels per unit).
inline Rect texelRect(const Texture2D& texture, const Rect& content) {
    const float k = texture.getContentScale();
    if (k == 1.f) {
        return content;
    }
    return Rect(content.origin.x * k, content.origin.y * k, content.size.width * k,
                content.size.height * k);
}

// Copies of a stamp land on the nearest 1/kStampSteps pixel.
constexpr int kStampSteps = 4;
// Pictures larger than this on screen are drawn copy by copy: their placements cost more to
// keep than to draw.
constexpr double kMaxStampSide = 256.0;
// Pictures whose placements are kept at once (a stroke alternates outline and brush).
constexpr size_t kStampSets = 4;
// A run is composited in bands of this many rows, and within a band only in the columns of
// kStampTile pixels its stamps touch.
constexpr int kStampBand = 64;
constexpr int kStampTile = 16;
static_assert(kStampBand <= 255, "a band's rows are kept in bytes");

inline int64_t floorDiv(int64_t v, int64_t d) {
    return v >= 0 ? v / d : -((d - 1 - v) / d);
}

// A slot for a new entry of a small cache: a fresh one while there are fewer than `most`, else
// the one used least recently (entries keep a `lastUse` stamp).
template <typename Entry>
Entry& freeSlot(std::vector<Entry>& cache, size_t most) {
    if (cache.size() < most) {
        return cache.emplace_back();
    }
    return *std::min_element(cache.begin(), cache.end(),
                             [](const Entry& l, const Entry& r) { return l.lastUse < r.lastUse; });
}

}  // namespace cairo_detail
}  // namespace eng
