// Pictures: upright ones through the resampled cache, turned ones by tiles and cells, meshes and
// solid rectangles.
#include "engine/render/CairoRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/RenderState.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/render/Image.h"
#include "engine/render/Raster.h"

#include "engine/render/CairoRendererParts.h"

namespace eng {

using namespace cairo_detail;

void CairoRenderer::recordQuad(const Texture2D& texture, const Rect& sourceInContent,
                               const Rect& dest, const AffineTransform& world, const Color4B& color,
                               const QuadOptions& options) {
    FrameItem item = FrameItem::textured(FrameItem::Kind::Quad, texture, sourceInContent, dest,
                                         world, color, options);
    item.box = quadBox(sourceInContent, dest, world);
    keepInGroups(item.box);
    _items.push_back(std::move(item));
}

bool CairoRenderer::quadPixels(const Matrix& device, int width, int height, int sw, int sh,
                               bool upright, int& x0, int& y0, int& x1, int& y1) {
    if (!unitBox(device, width, height, x0, y0, x1, y1)) {
        return false;
    }
    if (upright) {
        double ax, ay, bx, by;
        applyTo(device, 0, 0, ax, ay);
        applyTo(device, 1, 1, bx, by);
        // unitBox has checked that the quad overlaps the layer, so clamping to it first keeps
        // every rounding in range.
        const double w = width;
        const double h = height;
        x0 = static_cast<int>(std::lround(std::clamp(std::min(ax, bx), 0.0, w)));
        y0 = static_cast<int>(std::lround(std::clamp(std::min(ay, by), 0.0, h)));
        x1 = static_cast<int>(std::lround(std::clamp(std::max(ax, bx), 0.0, w)));
        y1 = static_cast<int>(std::lround(std::clamp(std::max(ay, by), 0.0, h)));
        return x0 < x1 && y0 < y1;
    }
    // The edges fade over the half texel either side of them: the box takes in the outer half
    // too, so the tips of a turned quad are as soft as its sides.
    const double padU = 0.5 / sw;
    const double padV = 0.5 / sh;
    const Matrix padded{1 + 2 * padU, 0, 0, 1 + 2 * padV, -padU, -padV};
    return unitBox(mul(padded, device), width, height, x0, y0, x1, y1);
}

raster::Paint CairoRenderer::quadPaint(const Color4B& color, const QuadOptions& options,
                                       bool opaqueTexture) {
    const bool additive = options.blend == BlendMode::Additive;
    raster::Paint paint;
    const uint32_t a = color.a;
    paint.a = color.a;
    paint.r = static_cast<uint8_t>((color.r * a + 127) / 255);
    paint.g = static_cast<uint8_t>((color.g * a + 127) / 255);
    paint.b = static_cast<uint8_t>((color.b * a + 127) / 255);
    paint.additive = additive;
    paint.replace = !additive && color.a == 255 && opaqueTexture;
    return paint;
}

void CairoRenderer::drawTexture(const Texture2D& texture, const Rect& sourceInContent,
                                const Rect& dest, const AffineTransform& world,
                                const Color4B& color, const QuadOptions& options) {
    if (collecting()) {
        recordQuad(texture, sourceInContent, dest, world, color, options);
        return;
    }
    if (!_stack.empty() && top().recording) {
        if (!top().empty) {
            _stencilDraws.push_back(
                {&texture, texture.getGeneration(), sourceInContent, dest, world, color, options});
        }
        return;
    }
    // A picture from a file may hold no pixels now: they are decoded only if this placement
    // is not kept resampled.
    if (_stack.empty() || top().empty || color.a == 0 ||
        (!texture.hasPixels() && !texture.isFromFile())) {
        return;
    }
    QuadPlan plan;
    if (!planQuad(texture, sourceInContent, dest, world, color, options, top(), plan)) {
        return;
    }
    if (!plan.paint.replace && !narrowToPainted(texture, plan)) {
        ensureCleared(false);
        return;  // nothing but transparent texels: blending them changes nothing
    }
    Layer& layer = top();
    raster::Source src;
    raster::Target dst;
    dst.pixels = pixman_image_get_data(layer.image);
    dst.stride = pixman_image_get_stride(layer.image) / 4;
    dst.width = layer.width;
    dst.height = layer.height;
    dst.clip = layer.clip;
    const PixelRect& r = plan.pixels;
    if (plan.unitScale) {
        if (r.x0 >= r.x1 || r.y0 >= r.y1) {
            ensureCleared(false);
            return;
        }
        ensureCleared(plan.paint.replace && coversLayer(r.x0, r.y0, r.x1, r.y1));
        if (!sourceOf(texture, plan, src)) {
            return;
        }
        raster::blit(dst, r.x0, r.y0, src, r.x0 + plan.dx, r.y0 + plan.dy, r.x1 - r.x0, r.y1 - r.y0,
                     plan.paint);
    } else {
        // An opaque upright picture fills every pixel it covers: what was there does not show.
        ensureCleared(plan.fills() && coversLayer(r.x0, r.y0, r.x1, r.y1));
        // Where the frame's comparison has mapped this placement, its flat cells need no
        // sampling.
        const CellMap* cells =
            !plan.upright && layer.kind == LayerKind::Frame ? findCellMap(texture, plan) : nullptr;
        // Turned pictures skip their empty pixels; magnified or shrunk upright ones the
        // stretches a clip leaves them (a partly redrawn frame), if they are pictures from a
        // file, which never change (a drawn target may change every frame, and would be mapped
        // every time).
        const auto skipEmpty = [&] {
            const bool checkEmpty =
                !plan.upright || (layer.clip && !plan.unitScale && !texture.getPath().empty());
            if (checkEmpty && int64_t(plan.sw) * plan.sh >= kLeastTiledPicture) {
                const EmptyTiles& tiles = emptyTilesOf(texture);
                // A turned picture checks every group of pixels, which pays only with much
                // empty room; an upright one checks a run at a time.
                src.empty = plan.upright || tiles.worthChecking ? tiles.tiles.data() : nullptr;
                src.emptyStride = tiles.stride;
                src.emptyX = plan.sx;
                src.emptyY = plan.sy;
            }
        };
        const Matrix& t = plan.toTexel;
        if (_bilinear && _keepResampled && drawResampled(texture, dst, plan)) {
            // drawn from the picture resampled for this placement
        } else if (!sourceOf(texture, plan, src)) {
            return;
        } else if (cells) {
            skipEmpty();
            drawByCells(dst, src, plan, *cells);
        } else {
            skipEmpty();
            raster::drawQuad(dst, src, raster::Mapping{t.a, t.b, t.c, t.d, t.tx, t.ty}, r.x0, r.y0,
                             r.x1, r.y1,
                             plan.upright ? raster::Edge::Clamp : raster::Edge::Transparent,
                             _bilinear, plan.paint);
        }
    }
    if (plan.fills()) {
        noteOpaqueOver(r.x0, r.y0, r.x1, r.y1);
    }
}

bool CairoRenderer::planQuad(const Texture2D& texture, const Rect& sourceInContent,
                             const Rect& dest, const AffineTransform& world, const Color4B& color,
                             const QuadOptions& options, const Layer& layer, QuadPlan& plan) const {
    // The texels drawn, clamped to the texture.
    const Rect source = texelRect(texture, sourceInContent);
    const int texW = texture.getPixelsWide();
    const int texH = texture.getPixelsHigh();
    const int sx = std::max(0, static_cast<int>(std::lround(source.origin.x)));
    const int sy = std::max(0, static_cast<int>(std::lround(source.origin.y)));
    const int sw = std::min(texW - sx, static_cast<int>(std::lround(source.size.width)));
    const int sh = std::min(texH - sy, static_cast<int>(std::lround(source.size.height)));
    if (sw <= 0 || sh <= 0 || dest.size.width == 0.f || dest.size.height == 0.f) {
        return false;
    }
    // The pixels covered.
    const Matrix quad{dest.size.width, 0, 0, dest.size.height, dest.origin.x, dest.origin.y};
    const Matrix device = mul(mul(quad, fromAffine(world)), layer.base);  // uv → pixels
    // Upright quads cover the pixels whose centres they contain and repeat their edge pixels
    // (crisp edges, like a GPU); rotated ones fade their edges into transparency instead.
    const bool upright = near(device.b, 0) && near(device.c, 0);
    int x0, y0, x1, y1;
    if (!quadPixels(device, layer.width, layer.height, sw, sh, upright, x0, y0, x1, y1)) {
        return false;
    }
    // Pixels back to texels.
    Matrix toUv;
    if (!inverse(device, toUv)) {
        return false;
    }
    const Matrix uvToTexel{options.flipX ? -double(sw) : double(sw),
                           0,
                           0,
                           options.flipY ? double(sh) : -double(sh),
                           options.flipX ? double(sw) : 0.0,
                           options.flipY ? 0.0 : double(sh)};
    const Matrix toTexel = mul(toUv, uvToTexel);
    plan.sx = sx;
    plan.sy = sy;
    plan.sw = sw;
    plan.sh = sh;
    plan.upright = upright;
    plan.toTexel = toTexel;
    plan.paint = quadPaint(color, options, texture.isOpaque());
    plan.pixels = {x0, y0, x1, y1};
    plan.unitScale = near(toTexel.a, 1) && near(toTexel.d, 1) && near(toTexel.b, 0) &&
                     near(toTexel.c, 0) && isInteger(toTexel.tx) && isInteger(toTexel.ty);
    if (plan.unitScale) {
        // Pixel-aligned copy: no filtering. Target pixel x shows texel x + dx.
        plan.dx = static_cast<int>(std::lround(toTexel.tx));
        plan.dy = static_cast<int>(std::lround(toTexel.ty));
        plan.pixels = {std::max(x0, -plan.dx), std::max(y0, -plan.dy), std::min(x1, sw - plan.dx),
                       std::min(y1, sh - plan.dy)};
    }
    return true;
}

bool CairoRenderer::narrowToPainted(const Texture2D& texture, QuadPlan& plan) const {
    Texture2D::PixelBox painted;
    if (!texture.paintedBox(painted)) {
        return true;
    }
    // The painted texels of those drawn, widened by the filter's reach (a tap is at most a
    // texel from its sample, and an upright quad's edge repeats its edge texels).
    constexpr int kReach = 2;
    const int tx0 = std::max(painted.x0 - kReach, plan.sx) - plan.sx;
    const int ty0 = std::max(painted.y0 - kReach, plan.sy) - plan.sy;
    const int tx1 = std::min(painted.x1 + kReach, plan.sx + plan.sw) - plan.sx;
    const int ty1 = std::min(painted.y1 + kReach, plan.sy + plan.sh) - plan.sy;
    if (tx0 >= tx1 || ty0 >= ty1) {
        return false;
    }
    if (tx0 == 0 && ty0 == 0 && tx1 == plan.sw && ty1 == plan.sh) {
        return true;
    }
    Matrix toPixels;
    if (!inverse(plan.toTexel, toPixels)) {
        return true;
    }
    double px0 = 1e18, py0 = 1e18, px1 = -1e18, py1 = -1e18;
    for (const double u : {double(tx0), double(tx1)}) {
        for (const double v : {double(ty0), double(ty1)}) {
            double x, y;
            applyTo(toPixels, u, v, x, y);
            px0 = std::min(px0, x);
            py0 = std::min(py0, y);
            px1 = std::max(px1, x);
            py1 = std::max(py1, y);
        }
    }
    // A pixel shows the texels around the point its centre maps to: one pixel of slack. Only
    // rows are left out: a row's samples step from its first pixel, and a later first pixel
    // could round them differently.
    PixelRect& r = plan.pixels;
    const auto clampInt = [](double v) {
        return static_cast<int>(std::max(-1e9, std::min(1e9, v)));
    };
    if (clampInt(std::floor(px0)) - 1 >= r.x1 || clampInt(std::ceil(px1)) + 1 <= r.x0) {
        return false;
    }
    r.y0 = std::max(r.y0, clampInt(std::floor(py0)) - 1);
    r.y1 = std::min(r.y1, clampInt(std::ceil(py1)) + 1);
    return r.y0 < r.y1;
}

bool CairoRenderer::sourceOf(const Texture2D& texture, const QuadPlan& plan, raster::Source& src) {
    // A view on the sub-rectangle: sampling past its edge sees transparency (or its own edge
    // pixels), never the neighbours in the sheet.
    pixman_image_t* image = texture.getPixmanImage();  // decodes a dropped picture again
    if (!image) {
        return false;
    }
    const int texStride = pixman_image_get_stride(image) / 4;
    src.pixels = pixman_image_get_data(image) + static_cast<size_t>(plan.sy) * texStride + plan.sx;
    src.stride = texStride;
    src.width = plan.sw;
    src.height = plan.sh;
    return true;
}

bool CairoRenderer::drawResampled(const Texture2D& texture, const raster::Target& target,
                                  const QuadPlan& plan) {
    // What the quad can touch in the layer: of a picture larger than the layer (a zoomed
    // background) only that is kept.
    const PixelRect& box = plan.pixels;
    const int w = box.x1 - box.x0;
    const int h = box.y1 - box.y0;
    if (w <= 0 || h <= 0) {
        return false;
    }
    const Matrix& t = plan.toTexel;
    // The mapping of the box's own pixels: the samples are those the quad takes from x0, y0.
    const raster::Mapping local{
        t.a, t.b, t.c, t.d, t.tx + t.a * box.x0 + t.c * box.y0, t.ty + t.b * box.x0 + t.d * box.y0};
    ResampledPictures::Key key;
    key.generation = texture.getGeneration();
    key.sx = plan.sx;
    key.sy = plan.sy;
    key.sw = plan.sw;
    key.sh = plan.sh;
    key.a = t.a;
    key.b = t.b;
    key.c = t.c;
    key.d = t.d;
    key.u0 = std::llround((local.a * 0.5 + local.c * 0.5 + local.tx) * 65536.0);
    key.v0 = std::llround((local.b * 0.5 + local.d * 0.5 + local.ty) * 65536.0);
    key.width = w;
    key.height = h;
    const bool opaque = plan.upright && texture.isOpaque();  // a turned quad's edges fade
    const ResampledPictures::Picture* picture =
        _resampled.find(key, [&](ResampledPictures::Picture& made) {
            raster::Source source;
            if (!sourceOf(texture, plan, source)) {
                return;  // a file that cannot be decoded: nothing to show
            }
            raster::Target into;
            into.pixels = made.pixels.data();
            into.stride = key.width;
            into.width = key.width;
            into.height = key.height;
            raster::Paint samples;  // the filter's own samples: no tint, no fade
            samples.replace = texture.isOpaque();
            raster::drawQuad(into, source, local, 0, 0, key.width, key.height,
                             plan.upright ? raster::Edge::Clamp : raster::Edge::Transparent, true,
                             samples);
            made.opaque = opaque;
        });
    if (!picture) {
        return false;
    }
    raster::Source from;
    from.pixels = picture->pixels.data();
    from.stride = key.width;
    from.width = key.width;
    from.height = key.height;
    raster::Paint paint = plan.paint;
    paint.replace = paint.replace && picture->opaque;
    if (picture->opaque) {
        raster::blit(target, box.x0, box.y0, from, 0, 0, w, h, paint);
        return true;
    }
    // Only the runs of each row that hold anything (source over and adding leave the rest as
    // it is), opaque ones stored where the paint allows.
    raster::Paint store = plan.paint;
    store.replace = !plan.paint.additive && plan.paint.a == 255;
    int y0 = box.y0, y1 = box.y1;
    if (target.clip) {
        y0 = std::max(y0, target.clip->top);
        y1 = std::min(y1, target.clip->top + target.clip->height);
    }
    for (int y = y0; y < y1; ++y) {
        const int row = y - box.y0;
        const uint32_t first = picture->rows[static_cast<size_t>(row)];
        const uint32_t last = picture->rows[static_cast<size_t>(row) + 1];
        for (uint32_t i = first; i < last; ++i) {
            const ResampledPictures::Run& run = picture->runs[i];
            raster::blit(target, box.x0 + run.from, y, from, run.from, row, run.to - run.from, 1,
                         run.opaque && store.replace ? store : paint);
        }
    }
    return true;
}

void CairoRenderer::noteOpaqueOver(int x0, int y0, int x1, int y1) {
    // Source over and adding keep an opaque pixel opaque: a target that an opaque picture
    // covered once stays opaque whatever is drawn over it, and is then copied, not blended.
    Layer& layer = top();
    if (layer.kind == LayerKind::Target && !layer.clip && x0 <= 0 && y0 <= 0 && x1 >= layer.width &&
        y1 >= layer.height) {
        layer.opaque = true;
    }
}

const CairoRenderer::EmptyTiles& CairoRenderer::emptyTilesOf(const Texture2D& texture) {
    static uint64_t clock = 0;
    const uint32_t generation = texture.getGeneration();
    for (EmptyTiles& e : _emptyTiles) {
        if (e.generation == generation) {
            e.lastUse = ++clock;
            return e;
        }
    }
    EmptyTiles* slot = &freeSlot(_emptyTiles, kEmptyTileSets);
    pixman_image_t* image = texture.getPixmanImage();
    slot->generation = generation;
    slot->stride = raster::emptyTilesStride(texture.getPixelsWide());
    slot->tiles =
        raster::findEmptyTiles(pixman_image_get_data(image), pixman_image_get_stride(image) / 4,
                               texture.getPixelsWide(), texture.getPixelsHigh());
    // Checking costs every group of pixels a little: only pictures with much empty room pay.
    int64_t empty = 0, inside = 0;
    const int down = (texture.getPixelsHigh() + raster::kEmptyTile - 1) / raster::kEmptyTile;
    for (int ty = 1; ty <= down; ++ty) {
        for (int tx = 1; tx + 1 < slot->stride; ++tx) {
            empty += slot->tiles[static_cast<size_t>(ty) * slot->stride + tx] != 0;
            ++inside;
        }
    }
    slot->worthChecking = empty * kEmptyShare >= inside;
    slot->lastUse = ++clock;
    return *slot;
}

const raster::FlatTiles& CairoRenderer::flatTilesOf(const Texture2D& texture, int sx, int sy,
                                                    int sw, int sh) {
    static uint64_t clock = 0;
    const uint32_t generation = texture.getGeneration();
    for (FlatSet& f : _flatSets) {
        if (f.generation == generation && f.sx == sx && f.sy == sy && f.sw == sw && f.sh == sh) {
            f.lastUse = ++clock;
            return f.tiles;
        }
    }
    FlatSet& slot = freeSlot(_flatSets, kFlatTileSets);
    pixman_image_t* image = texture.getPixmanImage();
    const int stride = pixman_image_get_stride(image) / 4;
    slot = {
        generation,
        sx,
        sy,
        sw,
        sh,
        raster::findFlatTiles(pixman_image_get_data(image) + static_cast<size_t>(sy) * stride + sx,
                              stride, sw, sh),
        ++clock};
    return slot.tiles;
}

CairoRenderer::CellMap* CairoRenderer::findCellMap(const Texture2D& texture, const QuadPlan& plan) {
    const uint32_t generation = texture.getGeneration();
    const Matrix& m = plan.toTexel;
    for (CellMap& c : _cellMaps) {
        if (c.generation == generation && c.sx == plan.sx && c.sy == plan.sy && c.sw == plan.sw &&
            c.sh == plan.sh && c.toTexel.a == m.a && c.toTexel.b == m.b && c.toTexel.c == m.c &&
            c.toTexel.d == m.d && c.toTexel.tx == m.tx && c.toTexel.ty == m.ty &&
            c.pixels.x0 == plan.pixels.x0 && c.pixels.y0 == plan.pixels.y0 &&
            c.pixels.x1 == plan.pixels.x1 && c.pixels.y1 == plan.pixels.y1) {
            return &c;
        }
    }
    return nullptr;
}

const CairoRenderer::CellMap* CairoRenderer::cellMapOf(const Texture2D& texture,
                                                       const QuadPlan& plan) {
    static uint64_t clock = 0;
    constexpr int kCell = CellMap::kCell;
    const uint32_t generation = texture.getGeneration();
    const Matrix& m = plan.toTexel;
    _cellMaps.reserve(kCellMaps);  // the caller holds on to a map while asking for another
    if (CellMap* known = findCellMap(texture, plan)) {
        known->lastUse = ++clock;
        return known;
    }
    // A pixel's taps lie between 1.5 texels before its sample point and half a texel after it
    // (the filter's pair, or the nearest texel), so within a texel of the point half a texel
    // back: the cell is looked up there, and its pixels' taps lie within `reach` tiles of that
    // (a little more for the fixed-point steps of the pixel loops).
    const double r =
        (kCell - 1) * 0.5 * std::max(std::abs(m.a) + std::abs(m.c), std::abs(m.b) + std::abs(m.d)) +
        1.0 + 0.125;
    const double reachTiles = std::ceil(r / raster::kFlatTile);
    if (!(reachTiles <= raster::kFlatBorder)) {
        return nullptr;  // shrunk too far for tiles this size
    }
    const int reach = static_cast<int>(reachTiles);
    const raster::FlatTiles& flat = flatTilesOf(texture, plan.sx, plan.sy, plan.sw, plan.sh);

    CellMap& c = freeSlot(_cellMaps, kCellMaps);
    c.generation = generation;
    c.sx = plan.sx;
    c.sy = plan.sy;
    c.sw = plan.sw;
    c.sh = plan.sh;
    c.toTexel = m;
    c.pixels = plan.pixels;
    c.left = plan.pixels.x0 / kCell;
    c.top = plan.pixels.y0 / kCell;
    c.right = (plan.pixels.x1 + kCell - 1) / kCell;
    c.bottom = (plan.pixels.y1 + kCell - 1) / kCell;
    c.runs.clear();
    c.rowStart.assign(1, 0);
    c.values = flat.values;
    c.lastUse = ++clock;
    const auto fixedAt = [](double t) {
        // 16.16, rounded down; far beyond any picture is as good as infinitely far.
        constexpr double kBias = double(int64_t(1) << 40);
        const double v = std::max(-1e6, std::min(1e6, t)) * 65536.0 + kBias;
        return static_cast<int64_t>(v) - (int64_t(1) << 40);
    };
    const int64_t du = std::llround(m.a * kCell * 65536.0);
    const int64_t dv = std::llround(m.b * kCell * 65536.0);
    // Every cell is looked up on its own: the lookups do not wait on one another. The map is
    // brought into the cache first, in one pass the prefetcher can stream: the rows of cells
    // cross it slantwise, a line at a time.
    for (size_t i = 0; i < flat.tiles.size(); i += 64 / sizeof(uint16_t)) {
        __builtin_prefetch(flat.tiles.data() + i);
    }
    const int across = c.right - c.left;
    constexpr int kShortFlat = 4;
    _cellValues.resize(static_cast<size_t>(across));
    for (int row = c.top; row < c.bottom; ++row) {
        const double cx = c.left * kCell + kCell * 0.5;
        const double cy = row * kCell + kCell * 0.5;
        const int64_t u = fixedAt(m.a * cx + m.c * cy + m.tx - 0.5);
        const int64_t v = fixedAt(m.b * cx + m.d * cy + m.ty - 0.5);
        int* out = _cellValues.data();
        raster::flatValues(flat, u, v, du, dv, across, reach, out);
        const size_t rowFirst = c.runs.size();
        for (int i = 0; i < across;) {
            const int value = out[i];
            const int from = i++;
            // Eight cells at a time while they all match: flat stretches are long.
            while (i + 8 <= across &&
                   ((out[i] ^ value) | (out[i + 1] ^ value) | (out[i + 2] ^ value) |
                    (out[i + 3] ^ value) | (out[i + 4] ^ value) | (out[i + 5] ^ value) |
                    (out[i + 6] ^ value) | (out[i + 7] ^ value)) == 0) {
                i += 8;
            }
            while (i < across && out[i] == value) {
                ++i;
            }
            // A flat stretch of a cell or two between mixed ones is taken as mixed: sampling
            // a few more pixels costs less than breaking the sampled run.
            if (c.runs.size() > rowFirst + 1 &&
                c.runs.back().to - c.runs.back().from <= kShortFlat &&
                c.runs[c.runs.size() - 2].value == CellMap::kMixed && value == CellMap::kMixed) {
                c.runs.pop_back();
                c.runs.back().to = c.left + i;
                continue;
            }
            c.runs.push_back({c.left + from, c.left + i, value});
        }
        c.rowStart.push_back(static_cast<int>(c.runs.size()));
    }
    return &c;
}

void CairoRenderer::drawByCells(const raster::Target& target, const raster::Source& source,
                                const QuadPlan& plan, const CellMap& cells) {
    constexpr int kCell = CellMap::kCell;
    const PixelRect& r = plan.pixels;
    _cellClipRows.assign(static_cast<size_t>(r.y1 - r.y0) + 1, 0);
    _cellClipRuns.clear();
    for (int y = r.y0; y < r.y1; ++y) {
        uint32_t* line = target.pixels + static_cast<size_t>(y) * target.stride;
        const int row = y / kCell - cells.top;
        if (row >= 0 && row + 1 < static_cast<int>(cells.rowStart.size())) {
            int k = cells.rowStart[static_cast<size_t>(row)];
            const int last = cells.rowStart[static_cast<size_t>(row) + 1];
            // The clip's parts come left to right, as the runs do.
            raster::forEachRun(target.clip, y, r.x0, r.x1, [&](int a, int b) {
                while (k < last && cells.runs[static_cast<size_t>(k)].to * kCell <= a) {
                    ++k;
                }
                for (int j = k; j < last; ++j) {
                    const CellMap::Run& run = cells.runs[static_cast<size_t>(j)];
                    const int from = std::max(a, run.from * kCell);
                    const int to = std::min(b, run.to * kCell);
                    if (from >= to) {
                        if (run.from * kCell >= b) {
                            break;
                        }
                        continue;
                    }
                    if (run.value != CellMap::kMixed) {
                        raster::paintSpan(line + from, to - from,
                                          cells.values[static_cast<size_t>(run.value)], plan.paint);
                    } else if (!_cellClipRuns.empty() &&
                               static_cast<int>(_cellClipRuns.size()) >
                                   _cellClipRows[static_cast<size_t>(y - r.y0)] &&
                               _cellClipRuns.back() == from) {
                        _cellClipRuns.back() = to;
                    } else {
                        _cellClipRuns.push_back(from);
                        _cellClipRuns.push_back(to);
                    }
                }
            });
        }
        _cellClipRows[static_cast<size_t>(y - r.y0) + 1] = static_cast<int>(_cellClipRuns.size());
    }
    const raster::Clip mixed{r.y0, r.y1 - r.y0, _cellClipRows.data(), _cellClipRuns.data()};
    raster::Target sampled = target;
    sampled.clip = &mixed;
    const Matrix& t = plan.toTexel;
    raster::drawQuad(sampled, source, raster::Mapping{t.a, t.b, t.c, t.d, t.tx, t.ty}, r.x0, r.y0,
                     r.x1, r.y1, raster::Edge::Transparent, _bilinear, plan.paint);
}

bool CairoRenderer::turnedQuadChanges(const FrameItem& before, const FrameItem& after,
                                      std::vector<pixman_box32_t>& boxes) {
    if (before.kind != FrameItem::Kind::Quad || !before.paintsLike(after) || !before.texture ||
        !before.texture->getPixmanImage()) {
        return false;
    }
    const Texture2D& texture = *before.texture;
    const Layer& frame = _stack.front();
    QuadPlan was, now;
    if (!planQuad(texture, before.source, before.dest, before.world, before.color, before.options,
                  frame, was) ||
        !planQuad(texture, after.source, after.dest, after.world, after.color, after.options, frame,
                  now) ||
        was.upright || now.upright || was.unitScale || now.unitScale ||
        int64_t(was.sw) * was.sh < kLeastTiledPicture) {
        return false;  // upright edges repeat their texels: only turned ones fade to nothing
    }
    const CellMap* a = cellMapOf(texture, was);
    const CellMap* b = a ? cellMapOf(texture, now) : nullptr;
    if (!a || !b || a == b) {
        return false;
    }
    // Cells outside a placement's pixels get nothing from it: transparent, value 0.
    constexpr int kCell = CellMap::kCell;
    struct Cursor {
        const CellMap* map;
        int k = 0, end = 0;  // the run at hand and the row's end
        void start(int row) {
            if (row >= map->top && row < map->bottom) {
                k = map->rowStart[static_cast<size_t>(row - map->top)];
                end = map->rowStart[static_cast<size_t>(row - map->top) + 1];
            } else {
                k = end = 0;
            }
        }
        // The value at cell x, and the first cell past x that may hold another one.
        int at(int x, int& next) {
            if (k == end || x < map->left) {
                next = k == end ? INT32_MAX : map->left;
                return 0;
            }
            while (k < end && map->runs[static_cast<size_t>(k)].to <= x) {
                ++k;
            }
            if (k == end) {
                next = INT32_MAX;
                return 0;
            }
            next = map->runs[static_cast<size_t>(k)].to;
            return map->runs[static_cast<size_t>(k)].value;
        }
    };
    Cursor ca{a}, cb{b};
    const int left = std::min(a->left, b->left);
    const int right = std::max(a->right, b->right);
    const int width = getFrameWidth();
    const int height = getFrameHeight();
    for (int row = std::min(a->top, b->top); row < std::max(a->bottom, b->bottom); ++row) {
        ca.start(row);
        cb.start(row);
        int open = -1;  // the first cell of a changed stretch
        const int y0 = row * kCell;
        const int y1 = std::min(height, y0 + kCell);
        const auto close = [&](int to) {
            const int x0 = open * kCell;
            const int x1 = std::min(width, to * kCell);
            if (x0 < x1 && y0 < y1) {
                boxes.push_back({x0, y0, x1, y1});
            }
            open = -1;
        };
        for (int x = left; x < right;) {
            int nextA = 0, nextB = 0;
            const int va = ca.at(x, nextA);
            const int vb = cb.at(x, nextB);
            const int next = std::min({nextA, nextB, right});
            const bool changes = va == CellMap::kMixed || vb == CellMap::kMixed || va != vb;
            if (changes && open < 0) {
                open = x;
            } else if (!changes && open >= 0) {
                close(x);
            }
            x = next;
        }
        if (open >= 0) {
            close(right);
        }
    }
    return true;
}

void CairoRenderer::drawTriangles(const Texture2D& texture, const float* vertices, int vertexCount,
                                  const AffineTransform& world) {
    if (collecting()) {
        if (!vertices || vertexCount <= 0) {
            return;
        }
        FrameItem item;
        item.kind = FrameItem::Kind::Triangles;
        item.texture = const_cast<Texture2D*>(&texture);
        item.generation = texture.getGeneration();
        item.world = world;
        item.data.assign(vertices, vertices + static_cast<size_t>(vertexCount) * 4);
        const Matrix toDevice = mul(fromAffine(world), top().base);
        double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
        for (int i = 0; i < vertexCount; ++i) {
            double x, y;
            applyTo(toDevice, vertices[i * 4], vertices[i * 4 + 1], x, y);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        const double w = top().width, h = top().height;
        const double bx0 = std::clamp(std::floor(minX) - 1, 0.0, w);
        const double bx1 = std::clamp(std::ceil(maxX) + 1, 0.0, w);
        const double by0 = std::clamp(std::floor(minY) - 1, 0.0, h);
        const double by1 = std::clamp(std::ceil(maxY) + 1, 0.0, h);
        if (std::isfinite(bx0 + bx1 + by0 + by1)) {
            item.box = {static_cast<int>(bx0), static_cast<int>(by0), static_cast<int>(bx1),
                        static_cast<int>(by1)};
        }
        keepInGroups(item.box);
        _items.push_back(std::move(item));
        return;
    }
    if (!_stack.empty() && top().recording) {
        drawRecordedStencil();
    }
    if (_stack.empty() || top().empty || !texture.getPixmanImage() || !vertices) {
        return;
    }
    Layer& layer = top();
    ensureCleared(false);
    const Matrix toDevice = mul(fromAffine(world), layer.base);
    pixman_image_t* src = texture.getPixmanImage();
    pixman_image_set_filter(src, _bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                            nullptr, 0);
    for (int i = 0; i + 2 < vertexCount; i += 3) {
        const float* v = vertices + i * 4;
        double px[3];
        double py[3];
        for (int k = 0; k < 3; ++k) {
            applyTo(toDevice, v[k * 4], v[k * 4 + 1], px[k], py[k]);
        }
        // device → (s, t) along the triangle's edges → texel.
        const Matrix edges{px[1] - px[0], py[1] - py[0], px[2] - px[0],
                           py[2] - py[0], px[0],         py[0]};
        Matrix toEdges;
        if (!inverse(edges, toEdges)) {
            continue;
        }
        const Matrix uv{double(v[6]) - v[2],
                        double(v[7]) - v[3],
                        double(v[10]) - v[2],
                        double(v[11]) - v[3],
                        v[2],
                        v[3]};
        setTransform(src, mul(toEdges, uv));
        pixman_triangle_t tri;
        tri.p1 = {pixman_double_to_fixed(px[0]), pixman_double_to_fixed(py[0])};
        tri.p2 = {pixman_double_to_fixed(px[1]), pixman_double_to_fixed(py[1])};
        tri.p3 = {pixman_double_to_fixed(px[2]), pixman_double_to_fixed(py[2])};
        pixman_composite_triangles(PIXMAN_OP_OVER, src, layer.image, PIXMAN_a8, 0, 0, 0, 0, 1,
                                   &tri);
    }
    pixman_image_set_transform(src, nullptr);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

void CairoRenderer::drawSolidRect(const Rect& rect, const AffineTransform& world,
                                  const Color4B& color) {
    if (collecting()) {
        FrameItem item;
        item.kind = FrameItem::Kind::Solid;
        item.dest = rect;
        item.world = world;
        item.color = color;
        item.box = quadBox(Rect(), rect, world);
        keepInGroups(item.box);
        _items.push_back(std::move(item));
        return;
    }
    if (!_stack.empty() && top().recording) {
        // A mask's stencil of rectangles is kept like one of pictures.
        if (!top().empty && color.a != 0) {
            _stencilDraws.push_back({nullptr, 0, Rect(), rect, world, color, QuadOptions()});
        }
        return;
    }
    if (_stack.empty() || top().empty || color.a == 0) {
        return;
    }
    Layer& layer = top();
    const Matrix quad{rect.size.width, 0, 0, rect.size.height, rect.origin.x, rect.origin.y};
    const Matrix device = mul(mul(quad, fromAffine(world)), layer.base);
    int x0, y0, x1, y1;
    if (!unitBox(device, layer.width, layer.height, x0, y0, x1, y1)) {
        return;
    }
    if (near(device.b, 0) && near(device.c, 0)) {
        // Axis-aligned: round the edges to whole pixels and fill.
        double ax, ay, bx, by;
        applyTo(device, 0, 0, ax, ay);
        applyTo(device, 1, 1, bx, by);
        const int rx0 = std::max(0, static_cast<int>(std::lround(std::min(ax, bx))));
        const int ry0 = std::max(0, static_cast<int>(std::lround(std::min(ay, by))));
        const int rx1 = std::min(layer.width, static_cast<int>(std::lround(std::max(ax, bx))));
        const int ry1 = std::min(layer.height, static_cast<int>(std::lround(std::max(ay, by))));
        if (rx0 >= rx1 || ry0 >= ry1) {
            return;
        }
        const bool covers =
            color.a == 255 && rx0 == 0 && ry0 == 0 && rx1 == layer.width && ry1 == layer.height;
        ensureCleared(covers);
        if (color.a == 255) {
            fillRect(rx0, ry0, rx1, ry1, premultipliedPixel(color));
        } else {
            // Our own loop: pixman's general compositing costs a full-screen dimming layer
            // several times a frame copy.
            const raster::Target dst{pixman_image_get_data(layer.image),
                                     pixman_image_get_stride(layer.image) / 4, layer.width,
                                     layer.height, layer.clip};
            raster::fillOver(dst, rx0, ry0, rx1 - rx0, ry1 - ry0, premultipliedPixel(color));
        }
        return;
    }
    ensureCleared(false);
    double px[4];
    double py[4];
    applyTo(device, 0, 0, px[0], py[0]);
    applyTo(device, 1, 0, px[1], py[1]);
    applyTo(device, 1, 1, px[2], py[2]);
    applyTo(device, 0, 1, px[3], py[3]);
    auto fixedPoint = [&](int i) {
        return pixman_point_fixed_t{pixman_double_to_fixed(px[i]), pixman_double_to_fixed(py[i])};
    };
    const pixman_triangle_t tris[2] = {{fixedPoint(0), fixedPoint(1), fixedPoint(2)},
                                       {fixedPoint(0), fixedPoint(2), fixedPoint(3)}};
    const pixman_color_t pc = pixmanColor(color);
    pixman_image_t* solid = pixman_image_create_solid_fill(&pc);
    pixman_composite_triangles(PIXMAN_OP_OVER, solid, layer.image, PIXMAN_a8, 0, 0, 0, 0, 2, tris);
    pixman_image_unref(solid);
}

}  // namespace eng
