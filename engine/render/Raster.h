#pragma once
// Raster: the renderer's own pixel loops for textured quads, on premultiplied ARGB32 pixels.
//
// A quad is walked scanline by scanline over just the pixels it can touch; every pixel centre is
// mapped back to texture space with fixed-point steps, sampled (bilinear or nearest), multiplied
// by the quad's colour and blended into the target. Internal to the renderer; CairoRenderer is
// the only caller.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {
namespace raster {

// The pixels a clip keeps, row by row: row y (top <= y < top + height) keeps the runs
// [runs[k], runs[k + 1]) for k = rowStart[y − top], + 2, ... < rowStart[y − top + 1]; runs are
// sorted and apart. Rows outside keep nothing.
struct Clip {
    int top = 0;
    int height = 0;
    const int* rowStart = nullptr;
    const int* runs = nullptr;
};

// Pixels to draw into. `stride` is in pixels. With a clip, only the pixels it keeps are drawn.
struct Target {
    uint32_t* pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    const Clip* clip = nullptr;
};

// Calls f(from, to) for every part of [x0, x1) on row y that `clip` keeps (all of it without
// a clip), left to right.
template <typename F>
inline void forEachRun(const Clip* clip, int y, int x0, int x1, F&& f) {
    if (!clip) {
        if (x0 < x1) {
            f(x0, x1);
        }
        return;
    }
    const int row = y - clip->top;
    if (row < 0 || row >= clip->height) {
        return;
    }
    for (int k = clip->rowStart[row]; k < clip->rowStart[row + 1]; k += 2) {
        const int from = clip->runs[k] > x0 ? clip->runs[k] : x0;
        const int to = clip->runs[k + 1] < x1 ? clip->runs[k + 1] : x1;
        if (from < to) {
            f(from, to);
        }
    }
}

// Pixels to read from: a whole texture or a sub-rectangle of one. `stride` is in pixels.
struct Source {
    const uint32_t* pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    // Optional: where the picture is empty, in tiles of kEmptyTile × kEmptyTile texels, as
    // findEmptyTiles makes it: texel (x, y) of this source lies in tile
    // ((x + emptyX) / kEmptyTile, (y + emptyY) / kEmptyTile). A turned quad skips the pixels
    // whose taps all fall where it is empty.
    const uint8_t* empty = nullptr;
    int emptyStride = 0;
    int emptyX = 0;
    int emptyY = 0;
};

constexpr int kEmptyTile = 16;

// For each tile of a w × h picture, whether it and the eight around it hold nothing but zero
// pixels (non-zero = so; outside the picture counts as empty), with a border of one tile all
// round: emptyTilesStride(w) bytes a row, tile (tx, ty) at (ty + 1) · stride + tx + 1.
std::vector<uint8_t> findEmptyTiles(const uint32_t* pixels, int stride, int w, int h);
inline int emptyTilesStride(int w) {
    return (w + kEmptyTile - 1) / kEmptyTile + 2;
}

// Where a picture holds one pixel value, for telling which pixels a turned quad leaves as they
// were from one frame to the next: a pixel whose taps all fall in one flat stretch gets that
// value whatever the filter's weights. The picture is cut into tiles of kFlatTile × kFlatTile
// texels, with kFlatBorder tiles of transparency all round.
constexpr int kFlatTile = 2;
constexpr int kFlatBorder = 16;
struct FlatTiles {
    int stride = 0;  // tiles a row, the border included
    int rows = 0;
    // Per tile: in the low kClearBits, how many tiles away (on the farther axis) the nearest
    // one lies that is not all one value or that touches a tile of another value (0 for such
    // a tile itself, at most kMostClear); above them, the tile's value as an index into
    // `values`. Two bytes a tile keep the map of a large picture in the cache.
    static constexpr int kClearBits = 6;
    static constexpr int kMostClear = (1 << kClearBits) - 1;
    std::vector<uint16_t> tiles;
    std::vector<uint32_t> values;  // values[0] is transparent

    // For the tile holding texel (u, v) (16.16 fixed point): its distance to the nearest tile
    // that may differ (`clear`: every texel within clear − 1 tiles holds one value) and that
    // value's index. False when nothing is known of it; past the border everything is
    // transparent for at least kFlatBorder tiles.
    bool clearAt(int64_t u, int64_t v, int& clear, int& value) const {
        const int64_t tx = (u >> 17) + kFlatBorder;  // kFlatTile = 2
        const int64_t ty = (v >> 17) + kFlatBorder;
        if (tx < 0 || ty < 0 || tx >= stride || ty >= rows) {
            // As far from the picture's changes as from the map's edge, and the border more.
            const int64_t past =
                std::max(std::max(-tx, tx - stride + 1), std::max(-ty, ty - rows + 1));
            value = 0;
            clear = static_cast<int>(std::min<int64_t>(kMostClear, kFlatBorder + past));
            return true;
        }
        const uint16_t t =
            tiles[static_cast<size_t>(ty) * static_cast<size_t>(stride) + static_cast<size_t>(tx)];
        value = t >> kClearBits;
        clear = t & kMostClear;
        return true;
    }
};
FlatTiles findFlatTiles(const uint32_t* pixels, int stride, int w, int h);
// For n points along a line whose texel coordinates start at (u, v) and step (du, dv), all
// 16.16: each point's value index when every texel within `reach` tiles of its tile holds that
// value, else -1.
void flatValues(const FlatTiles& flat, int64_t u, int64_t v, int64_t du, int64_t dv, int n,
                int reach, int* out);

// What a quad's colour does to its pixels, and how they land in the target.
struct Paint {
    // Premultiplied colour factors 0..255 (tint × opacity, opacity): every source channel is
    // multiplied by its factor / 255.
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool additive = false;  // saturating add in place of source over
    // The source is known opaque and the paint neither tints nor fades it: pixels are stored,
    // not blended.
    bool replace = false;

    bool identity() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Device pixels → texel coordinates (row-vector affine, like AffineTransform): pixel (x, y) is
// sampled at texel (a·(x+½) + c·(y+½) + tx, b·(x+½) + d·(y+½) + ty).
struct Mapping {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// How samples past the source's edge behave.
enum class Edge {
    Clamp,        // the edge pixels repeat (upright quads: crisp edges)
    Transparent,  // transparency (rotated quads: the edge fades over one texel, antialiased)
};

// Draws the source through `toTexel` into the pixels [x0, x1) × [y0, y1) of the target (already
// clipped to it). With a Transparent edge only the pixels whose samples can reach the source are
// visited.
void drawQuad(const Target& target, const Source& source, const Mapping& toTexel, int x0, int y0,
              int x1, int y1, Edge edge, bool bilinear, const Paint& paint);

// Paints n pixels whose samples all read `value` onto dst, exactly as a turned quad's pixel
// loops paint their samples: the flat stretches of a turned picture need no sampling.
void paintSpan(uint32_t* dst, int n, uint32_t value, const Paint& paint);

// Copies source pixel (sx + i, sy + j) to target pixel (x + i, y + j) for a w × h block, painted
// and blended. The caller keeps both rectangles inside their pixels.
void blit(const Target& target, int x, int y, const Source& source, int sx, int sy, int w, int h,
          const Paint& paint);

// Blends one premultiplied pixel source over onto a w × h block at (x, y), kept inside the
// target by the caller: a translucent fill such as a dimming layer.
void fillOver(const Target& target, int x, int y, int w, int h, uint32_t pixel);

// ---- runs of stamps of one colour ----
// A run of same-coloured stamps is composited in two steps: their coverages first multiply
// into a 16-bit transmittance buffer (65535 = untouched, 0 = fully covered), then the colour is
// blended once through what is left. Source over is associative, so this equals drawing the
// stamps one after another, without rounding at every step.

// For a w × h block: t ← t − t · coverage / 65536 per pixel (coverage 0 leaves t exactly as it
// was, 65535 takes it to at most 1). Strides are in elements.
void attenuate(uint16_t* transmittance, int transmittanceStride, const uint16_t* coverage,
               int coverageStride, int w, int h);

// Blends the straight colour (r, g, b) source over onto n target pixels, pixel i with opacity
// 1 − transmittance[i] / 65535 (rounded to 8 bits).
void coverOver(uint32_t* dst, const uint16_t* transmittance, int n, uint8_t r, uint8_t g,
               uint8_t b);

}  // namespace raster
}  // namespace eng
