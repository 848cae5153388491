// Brush stamps: each picture's quarter-pixel placements kept once, runs composited through them.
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

// Tells whether every texel of the rectangle is white at its own alpha, which in premultiplied
// form means red, green and blue all equal alpha: 0x80808080 passes, 0x80800000 does not, and a
// fully transparent 0 passes. Such a picture can be kept as coverage alone and coloured later. The
// rectangle must lie within the texture and the texture must have its pixman image, since neither
// is checked here.
bool CairoRenderer::isWhiteMask(const Texture2D& texture, int sx, int sy, int sw, int sh) {
    const uint32_t generation = texture.getGeneration();
    // Answers are kept per texture generation and rectangle, so a repeated stroke does not scan
    // the texels again.
    for (const MaskCheck& m : _maskChecks) {
        if (m.generation == generation && m.sx == sx && m.sy == sy && m.sw == sw && m.sh == sh) {
            return m.white;
        }
    }
    // The stride comes in bytes and is divided by 4 to step in 32-bit pixels.
    pixman_image_t* image = texture.getPixmanImage();
    const uint32_t* bits = pixman_image_get_data(image);
    const int stride = pixman_image_get_stride(image) / 4;
    bool white = true;
    for (int y = sy; y < sy + sh && white; ++y) {
        const uint32_t* row = bits + static_cast<size_t>(y) * stride;
        for (int x = sx; x < sx + sw; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            if (((p >> 16) & 0xff) != a || ((p >> 8) & 0xff) != a || (p & 0xff) != a) {
                white = false;
                break;
            }
        }
    }
    // The list holds at most 32 answers. The one added first goes, however recently it was used;
    // losing it costs another scan.
    if (_maskChecks.size() >= 32) {
        _maskChecks.erase(_maskChecks.begin());
    }
    _maskChecks.push_back({generation, sx, sy, sw, sh, white});
    return white;
}

// Renders one of the set's quarter-pixel placements and keeps its alpha as 16-bit coverage. The
// column step is phase % kStampSteps and the row step phase / kStampSteps, so phase 6 sits 2/4
// pixel right and 1/4 pixel down from the set's origin. `device` must be the matrix that `world`
// and the current top layer's base give for this quad, as its translation is cancelled against
// theirs.
void CairoRenderer::bakeStampPhase(StampSet& set, int phase, const Texture2D& texture,
                                   const Rect& source, const Rect& dest,
                                   const AffineTransform& world, const QuadOptions& options,
                                   const Matrix& device) {
    StampPhase& out = set.phases[phase];
    Scratch* scratch = takeScratch(set.width, set.height, PIXMAN_a8r8g8b8);
    // The picture is drawn the ordinary way into a small grid of its own, moved so that its
    // translation sits at the placement's quarter pixel.
    const double wantX = set.originX + double(phase % kStampSteps) / kStampSteps;
    const double wantY = set.originY + double(phase / kStampSteps) / kStampSteps;
    Layer grid;
    grid.kind = LayerKind::Target;
    grid.image = scratch->image;
    grid.width = set.width;
    grid.height = set.height;
    // mul applies its left matrix first, so this shift comes after everything else: the quad's
    // translation device.tx becomes device.tx + wantX - device.tx = wantX, and likewise for y.
    grid.base = mul(top().base, Matrix{1, 0, 0, 1, wantX - device.tx, wantY - device.ty});
    _stack.push_back(grid);
    // Drawn in white with the set's alpha, so the alpha that results is already the picture's
    // coverage times the colour's alpha. Red, green and blue stay out of the set and are given to
    // compositeStamps.
    drawTexture(texture, source, dest, world, Color4B(255, 255, 255, set.alpha), options);
    _stack.pop_back();

    // Rows are padded to a multiple of 16 cells, so a width of 37 gives a stride of 48. The
    // padding must stay zero, because compositeStamps may run whole padded rows through attenuate.
    out.stride = (set.width + 15) & ~15;
    out.coverage.assign(static_cast<size_t>(out.stride) * set.height, 0);
    // An empty range to begin with: if no pixel gets any alpha, firstRow stays at the height and
    // lastRow at 0, and the loops over the rows do nothing.
    out.firstRow = set.height;
    out.lastRow = 0;
    const uint32_t* bits = pixman_image_get_data(scratch->image);
    const int stride = pixman_image_get_stride(scratch->image) / 4;
    for (int y = 0; y < set.height; ++y) {
        const uint32_t* row = bits + static_cast<size_t>(y) * stride;
        uint16_t* cov = out.coverage.data() + static_cast<size_t>(y) * out.stride;
        bool any = false;
        for (int x = 0; x < set.width; ++x) {
            const uint32_t a = row[x] >> 24;
            // Times 257 spreads 0..255 exactly over 0..65535, so full alpha becomes full coverage.
            cov[x] = static_cast<uint16_t>(a * 257);
            any = any || a != 0;
        }
        if (any) {
            out.firstRow = std::min(out.firstRow, y);
            out.lastRow = y + 1;
        }
    }
    out.ready = true;
    giveBackScratch(scratch);
}

// Blends the colour through all of _stamps into the top layer. Laying one colour over itself
// several times leaves the target the product of what each copy lets through, so the products can
// be gathered first and the colour blended once. Each stamp's phase must be baked already, and
// each grid must overlap the layer, as drawTextureStamps sees to. The colour's alpha is not read,
// being part of the coverage.
void CairoRenderer::compositeStamps(StampSet& set, const Color4B& color) {
    const int count = static_cast<int>(_stamps.size());
    if (count <= 0) {
        return;
    }
    Layer& layer = top();
    uint32_t* bits = pixman_image_get_data(layer.image);
    const int targetStride = pixman_image_get_stride(layer.image) / 4;
    const int layerW = layer.width;
    const int layerH = layer.height;
    if (count == 1) {
        // A stamp alone is covered row by row from its own coverage: the transmittance of an
        // untouched row, attenuated once, as below.
        const Stamp& st = _stamps[0];
        const StampPhase& ph = set.phases[st.phase];
        // The grid's rows and columns that fall on the layer. A stamp at y = -5 starts at its row
        // 5, or at firstRow if that is further down.
        const int r0 = std::max(ph.firstRow, -st.y);
        const int r1 = std::min(ph.lastRow, layerH - st.y);
        const int c0 = std::max(0, -st.x);
        const int c1 = std::min(set.width, layerW - st.x);
        if (_stampTransmittance.size() < static_cast<size_t>(set.width)) {
            _stampTransmittance.resize(static_cast<size_t>(set.width));
        }
        uint16_t* t = _stampTransmittance.data();
        for (int r = r0; r < r1; ++r) {
            const uint16_t* c = ph.coverage.data() + static_cast<size_t>(r) * ph.stride;
            for (int k = c0; k < c1; ++k) {
                // Unsigned arithmetic is needed here: 65535 × 65535 fits in 32 unsigned bits but
                // not in a signed int. No coverage gives 65535, the untouched value, and full
                // coverage gives 65535 - 65534 = 1.
                t[k] = static_cast<uint16_t>(65535 - ((65535u * c[k]) >> 16));
            }
            uint32_t* row = bits + static_cast<size_t>(st.y + r) * targetStride + st.x;
            // The runs come in target columns while t is indexed by grid column, hence the st.x
            // taken off.
            raster::forEachRun(layer.clip, st.y + r, st.x + c0, st.x + c1, [&](int a, int b) {
                raster::coverOver(row + (a - st.x), t + (a - st.x), b - a, color.r, color.g,
                                  color.b);
            });
        }
        return;
    }
    // The target is gone through in bands of kStampBand rows. A band's stamps multiply their
    // coverage into its transmittance, kept only for the columns of kStampTile pixels they
    // touch, and the colour is blended once through what is left there: the work follows the
    // stamps, not the box around them, and the buffer stays small enough to stay in the cache.
    const int bands = (layerH + kStampBand - 1) / kStampBand;
    // A counting sort of stamps into bands. There are two entries more than bands, and `start`
    // looks at the array one entry further on, so that the filling step can turn starts into ends
    // in place.
    _stampBandStart.assign(static_cast<size_t>(bands) + 2, 0);
    int* start = _stampBandStart.data() + 1;
    const auto rowsOf = [&](const Stamp& st, int& from, int& to) {
        const StampPhase& ph = set.phases[st.phase];
        from = std::max(0, st.y + ph.firstRow);
        to = std::min(layerH, st.y + ph.lastRow);
        return from < to;
    };
    for (const Stamp& st : _stamps) {
        int from = 0, to = 0;
        if (rowsOf(st, from, to)) {
            // A stamp is listed in each band it reaches: rows 60 to 69 put it in bands 0 and 1.
            // Taking to - 1 keeps one that ends exactly at row 64 out of band 1.
            for (int b = from / kStampBand; b <= (to - 1) / kStampBand; ++b) {
                ++start[b + 1];
            }
        }
    }
    // Running totals turn the counts into starts. Bands with 2, 0 and 3 stamps get starts 0, 2 and
    // 2, and start[bands] is the total of 5.
    for (int b = 0; b < bands; ++b) {
        start[b + 1] += start[b];
    }
    _stampBandList.resize(static_cast<size_t>(start[bands]));
    {
        // The same array seen without the shift, so fill[b + 1] is start[b]. In the example the
        // entries 0, 2, 2 have moved on to 2, 2, 5 once all stamps are placed.
        int* fill = _stampBandStart.data();  // fill[b + 1] is where band b's next one goes
        for (int i = 0; i < count; ++i) {
            int from = 0, to = 0;
            if (rowsOf(_stamps[i], from, to)) {
                for (int b = from / kStampBand; b <= (to - 1) / kStampBand; ++b) {
                    _stampBandList[static_cast<size_t>(fill[b + 1]++)] = i;
                }
            }
        }
        // Each band's entry now holds where it ends: the bands are walked from 0 below.
    }
    const int tiles = (layerW + kStampTile - 1) / kStampTile;
    // Whole grid rows may run past the last tile on the right: the stride leaves room for them.
    const int stride = tiles * kStampTile + ((set.width + 15) & ~15);
    const size_t cells = static_cast<size_t>(stride) * kStampBand;
    // The buffer grows and is not cleared: the cells a band uses are set to 0xffff below before
    // anything reads them.
    if (_stampTransmittance.size() < cells) {
        _stampTransmittance.resize(cells);
    }
    uint16_t* left = _stampTransmittance.data();
    // Per column of tiles, the band's rows its stamps reach: [from, to), none when to is 0.
    _stampTiles.resize(static_cast<size_t>(tiles) * 2);
    uint8_t* reachFrom = _stampTiles.data();
    uint8_t* reachTo = reachFrom + tiles;
    int bandBegin = 0;
    for (int b = 0; b < bands; ++b) {
        // Where one band ends the next begins, so bandBegin has to move on even for a band that is
        // then skipped as empty.
        const int bandEnd = _stampBandStart[static_cast<size_t>(b) + 1];
        const int* list = _stampBandList.data() + bandBegin;
        const int listed = bandEnd - bandBegin;
        bandBegin = bandEnd;
        if (listed == 0) {
            continue;
        }
        const int bandTop = b * kStampBand;
        // The last band may be shorter: a layer 150 rows high leaves it 150 - 128 = 22.
        const int rows = std::min(kStampBand, layerH - bandTop);
        std::fill(reachFrom, reachFrom + tiles, uint8_t(kStampBand));
        std::fill(reachTo, reachTo + tiles, uint8_t(0));
        for (int k = 0; k < listed; ++k) {
            const Stamp& st = _stamps[static_cast<size_t>(list[k])];
            const StampPhase& ph = set.phases[st.phase];
            const int from = std::max(0, st.x);
            const int to = std::min(layerW, st.x + set.width);
            // Being listed in this band means the stamp has a row in it, so r0 is below kStampBand
            // and r1 at least 1. Both therefore fit in a byte, and a reachTo of 0 can stand for an
            // untouched column.
            const auto r0 = static_cast<uint8_t>(std::max(0, st.y + ph.firstRow - bandTop));
            const auto r1 = static_cast<uint8_t>(std::min(rows, st.y + ph.lastRow - bandTop));
            // A grid over columns 20 to 49 marks tiles 1 to 3. The stamp must overlap the layer
            // sideways for this range to make sense.
            for (int t = from / kStampTile; t <= (to - 1) / kStampTile; ++t) {
                reachFrom[t] = std::min(reachFrom[t], r0);
                reachTo[t] = std::max(reachTo[t], r1);
            }
        }
        // Neighbouring columns go together, over the rows any of them reaches.
        _stampRuns.clear();
        for (int t = 0; t < tiles;) {
            if (reachTo[t] == 0) {
                ++t;
                continue;
            }
            PixelRect run{t * kStampTile, reachFrom[t], 0, reachTo[t]};
            // The inner loop moves t on for the outer one, which has no step of its own. Tiles 2
            // and 3 reaching rows 5 to 20 and 0 to 10 become one run over columns 32 to 64 and
            // rows 0 to 20.
            for (; t < tiles && reachTo[t] != 0; ++t) {
                run.y0 = std::min<int>(run.y0, reachFrom[t]);
                run.y1 = std::max<int>(run.y1, reachTo[t]);
            }
            run.x1 = t * kStampTile;
            _stampRuns.push_back(run);
        }
        // Where the stamps reach starts untouched.
        for (const PixelRect& run : _stampRuns) {
            for (int j = run.y0; j < run.y1; ++j) {
                uint16_t* row = left + static_cast<size_t>(j) * stride;
                std::fill(row + run.x0, row + run.x1, uint16_t(0xffff));
            }
        }
        for (int k = 0; k < listed; ++k) {
            const Stamp& st = _stamps[static_cast<size_t>(list[k])];
            const StampPhase& ph = set.phases[st.phase];
            // In grid rows this time: the part of the stamp that falls in this band, so one that
            // crosses a band edge is continued in the next.
            const int r0 = std::max(ph.firstRow, bandTop - st.y);
            const int r1 = std::min(ph.lastRow, bandTop + rows - st.y);
            const int c0 = std::max(0, -st.x);
            const int c1 = std::min(set.width, layerW - st.x);
            if (r0 >= r1 || c0 >= c1) {
                continue;
            }
            // Uncut grids go in whole rows (their padding covers nothing), cut ones exactly.
            const int cols = (c0 == 0 && c1 == set.width) ? ph.stride : c1 - c0;
            // Each stamp scales down what the earlier ones left, so two copies of half coverage
            // leave about a quarter of the target showing.
            raster::attenuate(
                left + static_cast<size_t>(st.y + r0 - bandTop) * stride + (st.x + c0), stride,
                ph.coverage.data() + static_cast<size_t>(r0) * ph.stride + c0, ph.stride, cols,
                r1 - r0);
        }
        for (const PixelRect& run : _stampRuns) {
            // The last tile may stick out past the layer's right edge, so the run is cut there
            // before any target pixel is written.
            const int x1 = std::min(layerW, run.x1);
            for (int j = run.y0; j < run.y1; ++j) {
                uint32_t* row = bits + static_cast<size_t>(bandTop + j) * targetStride;
                const uint16_t* tr = left + static_cast<size_t>(j) * stride;
                raster::forEachRun(layer.clip, bandTop + j, run.x0, x1, [&](int a, int e) {
                    raster::coverOver(row + a, tr + a, e - a, color.r, color.g, color.b);
                });
            }
        }
    }
}

// Draws a copy of the quad at each offset, the offsets being added after `world` and before the
// layer's base. While collecting, the call is kept as a frame item. Otherwise small white pictures
// in normal blending go through a cached StampSet and compositeStamps, and the rest are passed to
// Renderer::drawTextureStamps.
void CairoRenderer::drawTextureStamps(const Texture2D& texture, const Rect& source,
                                      const Rect& dest, const AffineTransform& world,
                                      const Color4B& color, const QuadOptions& options,
                                      const Vec2* offsets, int count) {
    if (collecting()) {
        if (count <= 0 || !offsets) {
            return;
        }
        FrameItem item = FrameItem::textured(FrameItem::Kind::Stamps, texture, source, dest, world,
                                             color, options);
        // The offsets are copied as x, y pairs, so the item does not depend on the caller's array.
        item.data.reserve(static_cast<size_t>(count) * 2);
        for (int i = 0; i < count; ++i) {
            item.data.push_back(offsets[i].x);
            item.data.push_back(offsets[i].y);
        }
        // The box of every copy: that of the quad moved to each corner of the offsets' box
        // (the whole layer when a corner lies wholly outside it).
        float ox0 = offsets[0].x, oy0 = offsets[0].y, ox1 = ox0, oy1 = oy0;
        for (int i = 1; i < count; ++i) {
            ox0 = std::min(ox0, offsets[i].x);
            oy0 = std::min(oy0, offsets[i].y);
            ox1 = std::max(ox1, offsets[i].x);
            oy1 = std::max(oy1, offsets[i].y);
        }
        // Starts inside out, so the first corner's box replaces it in the min and max below.
        PixelRect box{top().width, top().height, 0, 0};
        for (const Vec2& corner :
             {Vec2(ox0, oy0), Vec2(ox1, oy0), Vec2(ox0, oy1), Vec2(ox1, oy1)}) {
            AffineTransform moved = world;
            moved.tx += corner.x;
            moved.ty += corner.y;
            const PixelRect b = quadBox(source, dest, moved);
            // An empty box gives no position to extend from, though copies between the corners may
            // still be visible, so the whole layer is taken instead.
            if (b.x0 >= b.x1 || b.y0 >= b.y1) {
                box = {0, 0, top().width, top().height};
                break;
            }
            box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1),
                   std::max(box.y1, b.y1)};
        }
        item.box = box;
        keepInGroups(item.box);
        _items.push_back(std::move(item));
        return;
    }
    if (!_stack.empty() && top().recording) {
        drawRecordedStencil();
    }
    if (count <= 0 || !offsets || _stack.empty() || top().empty || color.a == 0 ||
        !texture.getPixmanImage()) {
        return;
    }
    const int texW = texture.getPixelsWide();
    const int texH = texture.getPixelsHigh();
    const Rect texels = texelRect(texture, source);
    const int sx = std::max(0, static_cast<int>(std::lround(texels.origin.x)));
    const int sy = std::max(0, static_cast<int>(std::lround(texels.origin.y)));
    // The size is cut to what the texture has left: with 64 texels across, an origin of 60 and a
    // width of 10 give 4. This keeps isWhiteMask inside the pixels.
    const int sw = std::min(texW - sx, static_cast<int>(std::lround(texels.size.width)));
    const int sh = std::min(texH - sy, static_cast<int>(std::lround(texels.size.height)));
    if (sw <= 0 || sh <= 0 || dest.size.width == 0.f || dest.size.height == 0.f) {
        return;
    }
    // Taken as copies because the loop below still needs them after bakeStampPhase has pushed onto
    // and popped the layer stack.
    const Matrix base = top().base;
    const int layerW = top().width;
    const int layerH = top().height;
    const Matrix quad{dest.size.width, 0, 0, dest.size.height, dest.origin.x, dest.origin.y};
    // Maps the unit square to target pixels: first onto dest, then through world, then through the
    // layer's base.
    const Matrix device = mul(mul(quad, fromAffine(world)), base);
    // The quad's extent around its own translation: the corners of the unit square land at 0, a, c
    // and a + c across, and at 0, b, d and b + d down.
    const double minX = std::min({0.0, device.a, device.c, device.a + device.c});
    const double maxX = std::max({0.0, device.a, device.c, device.a + device.c});
    const double minY = std::min({0.0, device.b, device.d, device.b + device.d});
    const double maxY = std::max({0.0, device.b, device.d, device.b + device.d});
    // The mask test stands last because it may have to scan the texels; the cheaper conditions
    // rule out other calls before it.
    const bool asRun = count > 1 && options.blend == BlendMode::Normal &&
                       maxX - minX <= kMaxStampSide && maxY - minY <= kMaxStampSide &&
                       isWhiteMask(texture, sx, sy, sw, sh);
    if (!asRun) {
        Renderer::drawTextureStamps(texture, source, dest, world, color, options, offsets, count);
        return;
    }

    StampSet* set = nullptr;
    for (StampSet& candidate : _stampSets) {
        // The match is exact. Translation is left out, since the phases deal with it, and so are
        // red, green and blue, which are blended in later. Alpha belongs to the key because it is
        // baked into the coverage.
        if (candidate.generation == texture.getGeneration() && candidate.sx == sx &&
            candidate.sy == sy && candidate.sw == sw && candidate.sh == sh &&
            candidate.a == device.a && candidate.b == device.b && candidate.c == device.c &&
            candidate.d == device.d && candidate.alpha == color.a &&
            candidate.flipX == options.flipX && candidate.flipY == options.flipY &&
            candidate.bilinear == _bilinear) {
            set = &candidate;
            break;
        }
    }
    if (!set) {
        if (_stampSets.size() < kStampSets) {
            _stampSets.emplace_back();
            set = &_stampSets.back();
        } else {
            set = &*std::min_element(
                _stampSets.begin(), _stampSets.end(),
                [](const StampSet& l, const StampSet& r) { return l.lastUse < r.lastUse; });
        }
        *set = StampSet();
        // The slot was reset just before, so no phase left by an evicted picture can count as
        // ready under the new key.
        set->generation = texture.getGeneration();
        set->sx = sx;
        set->sy = sy;
        set->sw = sw;
        set->sh = sh;
        set->a = device.a;
        set->b = device.b;
        set->c = device.c;
        set->d = device.d;
        set->alpha = color.a;
        set->flipX = options.flipX;
        set->flipY = options.flipY;
        set->bilinear = _bilinear;
        // Room for the picture, a turned picture's soft rim and the quarter-pixel steps.
        const double texel =
            std::max(std::hypot(device.a, device.b) / sw, std::hypot(device.c, device.d) / sh);
        // Half a texel's size on screen, rounded up, plus 2: texels 3 pixels wide give 2 + 2 = 4.
        const int pad = 2 + static_cast<int>(std::ceil(texel * 0.5));
        // The translation's place in the grid, chosen so the picture starts at least pad cells in.
        // With pad 4 and minX -3.2 it is 4 + 4 = 8, and the left edge falls at 4.8. With maxX 10.5
        // the width is 11 + 4 + 8 + 1 = 24.
        set->originX = pad - static_cast<int>(std::floor(minX));
        set->originY = pad - static_cast<int>(std::floor(minY));
        set->width = static_cast<int>(std::ceil(maxX) - std::floor(minX)) + 2 * pad + 1;
        set->height = static_cast<int>(std::ceil(maxY) - std::floor(minY)) + 2 * pad + 1;
    }
    set->lastUse = ++_stampClock;
    ensureCleared(false);

    // Each copy's grid corner in target pixels.
    _stamps.clear();
    for (int i = 0; i < count; ++i) {
        // An offset is a direction, so it goes through the base's linear part alone; the base's
        // translation is already in device.tx.
        const double tx = device.tx + offsets[i].x * base.a + offsets[i].y * base.c;
        const double ty = device.ty + offsets[i].x * base.b + offsets[i].y * base.d;
        if (!(std::fabs(tx) < 1e7 && std::fabs(ty) < 1e7)) {
            continue;  // far off the target (or not a number)
        }
        // Rounds to the nearest quarter, then splits into whole pixels and a step of 0 to 3. For
        // tx = -0.3, qx is -1, ix is -1 and the step is 3, meaning -1 + 3/4 = -0.25. Plain
        // division would round towards zero and give a negative step, and so a bad phase index.
        const int64_t qx = std::llround(tx * kStampSteps);
        const int64_t qy = std::llround(ty * kStampSteps);
        const int64_t ix = floorDiv(qx, kStampSteps);
        const int64_t iy = floorDiv(qy, kStampSteps);
        Stamp st;
        st.x = static_cast<int>(ix) - set->originX;
        st.y = static_cast<int>(iy) - set->originY;
        st.phase =
            static_cast<int>((qx - ix * kStampSteps) + (qy - iy * kStampSteps) * kStampSteps);
        // Copies whose grid misses the layer are dropped before anything is baked for them.
        // compositeStamps counts on this overlap, and a run may shrink to the single stamp it
        // treats apart.
        if (std::max(0, st.x) >= std::min(layerW, st.x + set->width) ||
            std::max(0, st.y) >= std::min(layerH, st.y + set->height)) {
            continue;
        }
        // Placements are baked on first use, so a set pays just for those of its 16 that strokes
        // land on.
        if (!set->phases[st.phase].ready) {
            bakeStampPhase(*set, st.phase, texture, source, dest, world, options, device);
        }
        _stamps.push_back(st);
    }
    // By now each listed stamp has its phase ready. If no copy was kept, the list is empty and
    // nothing is blended.
    compositeStamps(*set, color);
}

}  // namespace eng
