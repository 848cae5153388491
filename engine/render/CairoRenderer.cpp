// The frame: its draw list, what changed since the last one, and the partial redraw.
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
#include "engine/render/TextureCache.h"
#include "engine/render/Raster.h"

#include "engine/render/CairoRendererParts.h"

namespace eng {

using namespace cairo_detail;

// Both callbacks capture this, so the ids they return are kept for the destructor to unregister
// them. A scene event empties the resampled pictures outright, while a purge ages them by one step
// with an idle limit of 1.
CairoRenderer::CairoRenderer() {
    // A new screen shows pictures of its own: those resampled for the one that went are dropped
    // before its first frame, not when they idle out (and by a purge, the scenes torn down
    // some other way).
    Director* director = Director::getInstance();
    _sceneObserverId = director->addSceneObserver(
        [this](Director::SceneEvent, Scene*, Scene*, size_t) { _resampled.clear(); });
    _purgeId = director->addPurgeCallback([this] { _resampled.nextFrame(1); });
}

// The callbacks go first, so the Director cannot call into a renderer that is being torn down. The
// pool holds raw pixman pointers, which nothing else here releases, so each image that was
// allocated is unreferenced by hand.
CairoRenderer::~CairoRenderer() {
    Director::getInstance()->removeSceneObserver(_sceneObserverId);
    Director::getInstance()->removePurgeCallback(_purgeId);
    detachFromDirector();
    for (auto& scratch : _scratchPool) {
        if (scratch->image) {
            pixman_image_unref(scratch->image);
        }
    }
}

// Everything tied to the old frame is dropped before the new size is checked. A refused size or a
// failed allocation therefore leaves no frame and an empty stack, and beginFrame and endFrame then
// do nothing.
void CairoRenderer::setFrame(int width, int height, float scale, float originX, float originY) {
    _stack.clear();
    _haveLast = false;
    _lastItems.clear();
    _frame.reset();
    // Written as a negated comparison so that a NaN scale is refused too; scale <= 0 would let it
    // through.
    if (width <= 0 || height <= 0 || !(scale > 0.f)) {
        logWarning("CairoRenderer: frame %dx%d at scale %g is not drawable", width, height, scale);
        return;
    }
    auto* frame = new Texture2D();
    if (!frame->initWithSize(width, height)) {
        logWarning("CairoRenderer: cannot allocate a %dx%d frame", width, height);
        frame->release();
        return;
    }
    _frame = frame;
    // _frame holds its own reference by now, so the one from new is given back.
    frame->release();
    _resampled.clear();
    // The budget is in bytes at four per pixel: an 800x600 frame counts 1,920,000 bytes for each
    // of the kResampledFrames. The cast comes first so the whole product is computed in size_t.
    _resampled.setBudget(static_cast<size_t>(width) * height * 4 * kResampledFrames);
    _scale = scale;
    _originX = originX;
    _originY = originY;
    Layer layer;
    layer.kind = LayerKind::Frame;
    layer.image = _frame->getPixmanImage();
    layer.width = width;
    layer.height = height;
    // World y points up and frame rows run down, hence the negative scale. With scale 2, height
    // 600 and origin (10, 20), world point (10, 20) lands at x = 20 - 20 = 0 and y = -40 + 600 +
    // 40 = 600, the bottom left corner, and (10, 320) lands at (0, 0).
    layer.base = {scale, 0, 0, -scale, -originX * scale, height + originY * scale};
    _stack.push_back(layer);
}

// Fractions of the view's frame size are cut off. The view's X scale serves for both axes, since
// setFrame takes a single scale.
void CairoRenderer::setFrameFromView() {
    View* view = Director::getInstance()->getView();
    if (!view) {
        logWarning("CairoRenderer: the Director has no view to take the frame size from");
        return;
    }
    const Size frame = view->getFrameSize();
    const Vec2 origin = view->getVisibleOrigin();
    setFrame(static_cast<int>(frame.width), static_cast<int>(frame.height), view->getScaleX(),
             origin.x, origin.y);
}

void CairoRenderer::attachToDirector() {
    Director* director = Director::getInstance();
    director->setRenderer(this);
    // The hook captures this, so it must be taken off before the renderer goes; the destructor
    // does that through detachFromDirector.
    director->setDrawHook([this](Renderer&, Scene& scene) { renderScene(&scene); });
}

// If another renderer has been attached since, its registration and its draw hook are left alone.
void CairoRenderer::detachFromDirector() {
    Director* director = Director::getInstance();
    if (director->getRenderer() == this) {
        director->setRenderer(nullptr);
        director->setDrawHook(nullptr);
    }
}

// Stored premultiplied, ready to be written as a pixel. drawCollected compares it with the value
// of the last frame, so a new colour forces a full redraw.
void CairoRenderer::setClearColor(const Color4B& color) {
    _clearPixel = premultipliedPixel(color);
}

// Clearing is put off until something is about to land in the frame, so a background that covers
// everything saves the fill. While an offscreen layer is on top the request stays pending, because
// the frame itself is not being drawn to yet.
void CairoRenderer::ensureCleared(bool fullyCoveredByNextDraw) {
    if (!_pendingClear || _stack.empty() || top().kind != LayerKind::Frame) {
        return;
    }
    _pendingClear = false;
    if (!fullyCoveredByNextDraw) {
        fillRect(0, 0, top().width, top().height, _clearPixel);
    }
}

// The test is against the bounding box of the clip, which is stricter than needed for a ragged
// region: a true answer is certain, a false one may be overcautious.
bool CairoRenderer::coversLayer(int x0, int y0, int x1, int y1) const {
    const Layer& layer = _stack.back();
    if (layer.mask) {
        // Only what the clip keeps is drawn, so covering its box covers everything.
        const pixman_box32_t* box = pixman_region32_extents(&layer.mask->region);
        return x0 <= box->x1 && y0 <= box->y1 && x1 >= box->x2 && y1 >= box->y2;
    }
    return x0 <= 0 && y0 <= 0 && x1 >= layer.width && y1 >= layer.height;
}

// Starts recording: the frame layer is set to collect, and the list and open groups of the
// previous pass are emptied. Layers left open from earlier must be closed first, since the front
// layer has to be the one on top.
void CairoRenderer::beginFrame() {
    if (!_frame) {
        return;
    }
    if (_stack.size() != 1) {
        logWarning("CairoRenderer: %d drawing targets were left open; closing them",
                   static_cast<int>(_stack.size()) - 1);
        closeOpenLayers();
    }
    _pendingClear = true;
    // A frame that redrew nothing used no resampled pictures. Counting it as idle time would throw
    // out pictures that are still on the screen.
    if (_lastFrameDrew) {
        _resampled.nextFrame(kResampledIdleFrames);
    }
    _stack.front().collect = true;
    _items.clear();
    _openGroups.clear();
}

// Finishes the frame either by drawing the recorded list or, if collecting was switched off on the
// way, by accepting what has already been drawn.
void CairoRenderer::endFrame() {
    if (!_frame) {
        return;
    }
    if (_stack.size() != 1) {
        logWarning("CairoRenderer: the scene left %d drawing targets open",
                   static_cast<int>(_stack.size()) - 1);
        closeOpenLayers();
    }
    if (_stack.front().collect) {
        drawCollected();
    } else {
        _lastFrameDrew = true;
        // Without a complete list there is nothing to compare the next frame with, so that one
        // will be drawn whole, and this one is reported as changed everywhere.
        _haveLast = false;
        _lastItems.clear();
        _wasFull = true;
        _changed.assign(1, PixelRect{0, 0, getFrameWidth(), getFrameHeight()});
    }
    // Catches a frame into which nothing was drawn: with an empty list the clear is still pending
    // here.
    ensureCleared(false);
    _frame->markChanged();
    // Read after markChanged, so the number includes this frame's own change. A different
    // generation at the next drawCollected means that something else wrote to the frame's pixels,
    // and a partial redraw would build on wrong contents.
    _drawnGeneration = _frame->getGeneration();
    Texture2D::tick();
    TextureCache::getInstance()->dropIdlePixels(kDropSourcesAfter, kDropSourcesFrom);
}

void CairoRenderer::setKeepResampled(bool on) {
    _keepResampled = on;
    if (!on) {
        _resampled.clear();
    }
}

// The last list is forgotten in both directions, so the first frame after a switch is drawn whole.
void CairoRenderer::setPartialRedraw(bool on) {
    _partial = on;
    _haveLast = false;
    _lastItems.clear();
}

// Finds the pixels a quad may touch on the current layer, by sending the corners of a slightly
// enlarged unit square through dest, world and layer base. The result is generous and clamped to
// the layer; partial redraw depends on it not being too small.
CairoRenderer::PixelRect CairoRenderer::quadBox(const Rect& source, const Rect& dest,
                                                const AffineTransform& world) const {
    const Layer& layer = _stack.back();
    const Matrix quad{dest.size.width, 0, 0, dest.size.height, dest.origin.x, dest.origin.y};
    const Matrix device = mul(mul(quad, fromAffine(world)), layer.base);
    // Half a texel either way, where a turned quad's edge fades, and a pixel more.
    const double padU = source.size.width > 0 ? 0.5 / source.size.width : 0.0;
    // The padding is in the quad's own 0..1 coordinates. A source 10 wide gives 0.5 / 10 = 0.05,
    // so the box spans -0.05 to 1.05; an empty source gets none, which avoids a division by zero.
    const double padV = source.size.height > 0 ? 0.5 / source.size.height : 0.0;
    const Matrix box = mul(Matrix{1 + 2 * padU, 0, 0, 1 + 2 * padV, -padU, -padV}, device);
    double xs[4], ys[4];
    applyTo(box, 0, 0, xs[0], ys[0]);
    applyTo(box, 1, 0, xs[1], ys[1]);
    applyTo(box, 0, 1, xs[2], ys[2]);
    applyTo(box, 1, 1, xs[3], ys[3]);
    const double w = layer.width, h = layer.height;
    const double x0 = std::clamp(std::floor(*std::min_element(xs, xs + 4)) - 1, 0.0, w);
    const double x1 = std::clamp(std::ceil(*std::max_element(xs, xs + 4)) + 1, 0.0, w);
    const double y0 = std::clamp(std::floor(*std::min_element(ys, ys + 4)) - 1, 0.0, h);
    const double y1 = std::clamp(std::ceil(*std::max_element(ys, ys + 4)) + 1, 0.0, h);
    // NaN coordinates pass through the clamp and must be stopped before the casts to int, which
    // are undefined for them.
    if (!std::isfinite(x0 + x1 + y0 + y1) || x0 >= x1 || y0 >= y1) {
        return {};
    }
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

void CairoRenderer::keepInGroups(PixelRect& box) const {
    // What a clipped group draws shows only inside its stencil's box.
    for (int g : _openGroups) {
        // An entry is an item index, or a negative form of one: -1 means item 0 and -4 means item
        // 3. The shift by one lets index 0 have a negative form as well.
        const PixelRect& group = _items[static_cast<size_t>(g < 0 ? -g - 1 : g)].box;
        box.x0 = std::max(box.x0, group.x0);
        box.y0 = std::max(box.y0, group.y0);
        box.x1 = std::min(box.x1, group.x1);
        box.y1 = std::min(box.y1, group.y1);
    }
    if (box.x0 >= box.x1 || box.y0 >= box.y1) {
        // Every empty result becomes the same default box, so two calls hidden at different places
        // do not differ by their boxes alone.
        box = {};
    }
}

// Issues a recorded call again with its stored arguments. The frame must have stopped collecting
// by then, which drawCollected sees to before its first replay.
void CairoRenderer::replay(const FrameItem& item) {
    using Kind = FrameItem::Kind;
    switch (item.kind) {
        case Kind::Quad:
            drawTexture(*item.texture, item.source, item.dest, item.world, item.color,
                        item.options);
            break;
        case Kind::Stamps: {
            std::vector<Vec2> offsets;
            offsets.reserve(item.data.size() / 2);
            // The data holds x, y pairs; the bound leaves out a lone value at the end instead of
            // reading past it.
            for (size_t i = 0; i + 1 < item.data.size(); i += 2) {
                offsets.emplace_back(item.data[i], item.data[i + 1]);
            }
            drawTextureStamps(*item.texture, item.source, item.dest, item.world, item.color,
                              item.options, offsets.data(), static_cast<int>(offsets.size()));
            break;
        }
        case Kind::Triangles:
            // Four values make up one entry, so 12 stored values are passed with a count of 3.
            drawTriangles(*item.texture, item.data.data(), static_cast<int>(item.data.size() / 4),
                          item.world);
            break;
        case Kind::Solid:
            drawSolidRect(item.dest, item.world, item.color);
            break;
        case Kind::Clear:
            clearTarget(item.color);
            break;
        case Kind::ClipBegin:
            beginClip(item.dest, item.inverted);
            break;
        case Kind::ClipStencil:
            beginStencil();
            break;
        // A clip carries its threshold on the closing item, a mask on the item between stencil and
        // content. drawRange relies on this when it turns one into the other.
        case Kind::ClipEnd:
            endClip(item.threshold);
            break;
        case Kind::MaskBegin:
            if (!beginMask(item.dest, item.inverted)) {
                logWarning("CairoRenderer: a masked group could not be drawn again");
            }
            break;
        case Kind::MaskContent:
            beginMaskedContent(item.threshold);
            break;
        case Kind::MaskEnd:
            endMask();
            break;
    }
}

// Limits drawing into the frame to a region, in two forms: a table of pixel runs per row for the
// layer's own clip, and pixman's clip for what goes through pixman. The region is copied, so the
// caller may change it afterwards.
void CairoRenderer::clipFrameTo(pixman_region32_t* region) {
    if (!_dirty) {
        _dirty = std::make_unique<ClipMask>();
    }
    ClipMask& dirty = *_dirty;
    pixman_region32_copy(&dirty.region, region);
    const pixman_box32_t* extents = pixman_region32_extents(region);
    int count = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(region, &count);
    // One entry more than there are rows, so row i owns the runs from rowStart[i] up to rowStart[i
    // + 1]. Two boxes spanning x 0..10 and 20..30 over two rows give the runs 0, 10, 20, 30 twice
    // and the starts 0, 4, 8.
    dirty.rowStart.assign(static_cast<size_t>(std::max(0, extents->y2 - extents->y1)) + 1, 0);
    dirty.runs.clear();
    // Banded rectangles: every row of a band takes the band's runs, left to right.
    int k = 0;
    for (int y = extents->y1; y < extents->y2; ++y) {
        // Pixman keeps rectangles sorted by band, so those that end above this row are done with
        // for the rows below too, and k never has to go back.
        while (k < count && rects[k].y2 <= y) {
            ++k;
        }
        for (int j = k; j < count && rects[j].y1 <= y; ++j) {
            if (rects[j].y2 > y) {
                dirty.runs.push_back(rects[j].x1);
                dirty.runs.push_back(rects[j].x2);
            }
        }
        dirty.rowStart[static_cast<size_t>(y - extents->y1) + 1] =
            static_cast<int>(dirty.runs.size());
    }
    // The clip points into the two vectors, so it is filled in after they have stopped growing; an
    // earlier pointer could be left dangling by a reallocation.
    dirty.clip = {extents->y1, std::max(0, extents->y2 - extents->y1), dirty.rowStart.data(),
                  dirty.runs.data()};
    Layer& frame = _stack.front();
    frame.clip = &dirty.clip;
    frame.mask = &dirty;
    pixman_image_set_clip_region32(frame.image, &dirty.region);
}

// Gives a rectangle in which the item surely overwrites every pixel, or false. Anything that could
// let the lower picture through rules it out: a see-through texture or colour, another blend mode,
// or a plan that does not replace pixels.
bool CairoRenderer::hidingRect(const FrameItem& item, PixelRect& r) const {
    // Most pictures have see-through pixels: those are told apart before any geometry.
    QuadPlan plan;
    if (item.kind != FrameItem::Kind::Quad || !item.texture || !item.texture->isOpaque() ||
        item.color.a != 255 || item.options.blend != BlendMode::Normal ||
        !planQuad(*item.texture, item.source, item.dest, item.world, item.color, item.options,
                  _stack.front(), plan) ||
        !plan.paint.replace) {
        return false;
    }
    if (plan.fills()) {
        r = plan.pixels;
        return true;
    }
    // A turned picture fades its edges over a texel; inside, every pixel is its own sample.
    const Matrix& t = plan.toTexel;
    const double u = 1.0 / plan.sw, v = 1.0 / plan.sh;
    const Matrix toUnit{t.a * u, t.b * v, t.c * u, t.d * v, t.tx * u, t.ty * v};
    // For a picture that does not fill whole pixels, the answer is a rectangle inscribed in it.
    // The margins u and v keep that rectangle clear of the fading edges.
    return inscribedPixels(toUnit, u, v, getFrameWidth(), getFrameHeight(), r.x0, r.y0, r.x1, r.y1);
}

bool CairoRenderer::maskKeeps(size_t begin, PixelRect& r) const {
    // A mask whose stencil is one opaque rectangle or picture keeps at least what that fills.
    const FrameItem& group = _items[begin];
    // The pattern must be exactly begin, one stencil item, content. With more stencil items, or an
    // inverted mask, one rectangle no longer describes what is kept.
    if (group.kind != FrameItem::Kind::MaskBegin || group.inverted || begin + 2 >= _items.size() ||
        _items[begin + 2].kind != FrameItem::Kind::MaskContent) {
        return false;
    }
    const FrameItem& stencil = _items[begin + 1];
    if (stencil.kind == FrameItem::Kind::Solid) {
        const Layer& frame = _stack.front();
        const Rect& rect = stencil.dest;
        const Matrix quad{rect.size.width, 0, 0, rect.size.height, rect.origin.x, rect.origin.y};
        Matrix toUnit;
        // A solid rectangle has no texels to fade over, so its margins are zero. A matrix that
        // cannot be inverted means a rectangle squashed flat, which keeps nothing.
        if (stencil.color.a != 255 ||
            !inverse(mul(mul(quad, fromAffine(stencil.world)), frame.base), toUnit) ||
            !inscribedPixels(toUnit, 0, 0, frame.width, frame.height, r.x0, r.y0, r.x1, r.y1)) {
            return false;
        }
    } else if (!hidingRect(stencil, r)) {
        return false;
    }
    // The stencil's own box may be smaller than what the stencil covers.
    r.x0 = std::max(r.x0, group.box.x0 + 2);
    // The group's box is taken in by two pixels on each side: a box from 10 to 50 counts as 12 to
    // 48. Claiming too little costs some drawing, claiming too much would leave holes.
    r.y0 = std::max(r.y0, group.box.y0 + 2);
    r.x1 = std::min(r.x1, group.box.x1 - 2);
    r.y1 = std::min(r.y1, group.box.y1 - 2);
    return r.x0 < r.x1 && r.y0 < r.y1;
}

// Collects, in drawing order, the rectangles that opaque pictures are sure to cover, each with the
// index of the item before which calls need not draw there. drawThrough walks the list by index
// and needs that order.
std::vector<CairoRenderer::Hider> CairoRenderer::findHiders(pixman_region32_t* region) const {
    using Kind = FrameItem::Kind;
    const pixman_box32_t* extents = pixman_region32_extents(region);
    // Smaller rectangles are passed over: each hider splits the list and cuts up the clip, which
    // has to be earned back by the pixels saved.
    const int64_t least = int64_t(getFrameWidth()) * getFrameHeight() / kLeastHider;
    std::vector<Hider> hiders;
    if (!_hideCovered) {
        return hiders;
    }
    int depth = 0;
    // The group at the top level that the calls are in, and what its mask keeps for sure.
    size_t group = 0;
    bool groupKeeps = false, content = false;
    PixelRect kept;
    for (size_t i = 0; i < _items.size(); ++i) {
        const FrameItem& item = _items[i];
        if (item.isGroupStart()) {
            if (depth++ == 0) {
                group = i;
                groupKeeps = maskKeeps(i, kept);
                content = false;
            }
            continue;
        }
        if (item.kind == Kind::ClipEnd || item.kind == Kind::MaskEnd) {
            --depth;
            continue;
        }
        // Up to this marker the pictures in the group are its stencil, which shapes the mask and
        // does not appear in the frame. Markers of nested groups are deeper and do not count.
        if (item.kind == Kind::MaskContent && depth == 1) {
            content = true;
            continue;
        }
        // Opaque pictures at the top level hide what is under them from the calls before;
        // in a masked group, where the mask surely keeps them, from the calls before the group.
        PixelRect box;
        if (depth > 1 || (depth == 1 && !(groupKeeps && content)) || !hidingRect(item, box)) {
            continue;
        }
        if (depth == 1) {
            box = {std::max(box.x0, kept.x0), std::max(box.y0, kept.y0), std::min(box.x1, kept.x1),
                   std::min(box.y1, kept.y1)};
        }
        const PixelRect r{std::max(box.x0, extents->x1), std::max(box.y0, extents->y1),
                          std::min(box.x1, extents->x2), std::min(box.y1, extents->y2)};
        // Measured after cutting to the region's extents, so a large picture that barely reaches
        // the changed part is not taken.
        if (r.x0 < r.x1 && r.y0 < r.y1 && int64_t(r.x1 - r.x0) * (r.y1 - r.y0) >= least) {
            // A picture inside a masked group is listed under the group's first item. The clip is
            // changed between ranges of calls, and a range must not end in the middle of a group,
            // with its layers still open.
            hiders.push_back({depth == 0 ? i : group, r});
        }
    }
    if (hiders.size() > kMostHiders) {
        // The largest ones, back in drawing order.
        std::nth_element(hiders.begin(), hiders.begin() + kMostHiders, hiders.end(),
                         [](const Hider& l, const Hider& r) { return l.area() > r.area(); });
        hiders.resize(kMostHiders);
        std::sort(hiders.begin(), hiders.end(),
                  [](const Hider& l, const Hider& r) { return l.index < r.index; });
    }
    return hiders;
}

// Returns the index of the stencil marker if a clip's stencil is a single solid rectangle,
// otherwise 0. Zero is free to mean no, because the marker comes after the group's first item and
// so has an index of at least 1.
size_t CairoRenderer::rectangleStencil(size_t begin) const {
    const FrameItem& group = _items[begin];
    const auto end = static_cast<size_t>(group.end);
    if (group.kind != FrameItem::Kind::ClipBegin || group.end <= static_cast<int>(begin) ||
        end >= _items.size()) {
        return 0;
    }
    size_t stencil = 0;
    for (size_t i = begin + 1; i < end; ++i) {
        const FrameItem& item = _items[i];
        if (item.isGroupStart() && item.end > static_cast<int>(i)) {
            i = static_cast<size_t>(item.end);  // a group inside keeps to itself
            continue;
        }
        if (item.kind == FrameItem::Kind::ClipStencil) {
            stencil = i;
            break;
        }
        // Adding light over a clear is not adding it over what lies below.
        if (item.paints() && item.options.blend == BlendMode::Additive) {
            return 0;
        }
    }
    // The marker, the rectangle and the end must be neighbours. In a clip ending at 10, the marker
    // has to be item 8 and the rectangle item 9.
    if (stencil == 0 || stencil + 2 != end || _items[stencil + 1].kind != FrameItem::Kind::Solid) {
        return 0;
    }
    return stencil;
}

// Replays a range of items, leaving out what lies outside the extents of the current clip. It
// needs clipFrameTo to have run, and a range that holds whole groups.
void CairoRenderer::drawRange(size_t from, size_t to) {
    const pixman_box32_t* extents = pixman_region32_extents(&_dirty->region);
    for (size_t i = from; i < to; ++i) {
        const FrameItem& item = _items[i];
        if (!item.meets(*extents)) {
            if (item.isGroupStart() && item.end > static_cast<int>(i)) {
                i = static_cast<size_t>(item.end);  // the whole group lies elsewhere
                continue;
            }
            // Skipping is allowed for items that paint. Markers must still be replayed when their
            // box lies elsewhere, or begins and ends would no longer match.
            if (item.paints()) {
                continue;
            }
        }
        // A clip to a rectangle (a scroll view, a panel) is drawn as a mask: its content goes
        // straight into the frame through the rectangle's runs, instead of into a cleared
        // layer of its own that is then blended through a mask of the stencil.
        if (const size_t stencil = rectangleStencil(i)) {
            // A clip records its content before its stencil, while a mask needs the stencil first,
            // so the rectangle is replayed ahead of the content. The content goes through
            // drawRange again, which gives clips nested in it the same treatment. If the mask
            // cannot be started, the group is replayed as an ordinary clip below.
            if (beginMask(item.dest, item.inverted)) {
                replay(_items[stencil + 1]);
                beginMaskedContent(_items[static_cast<size_t>(item.end)].threshold);
                drawRange(i + 1, stencil);
                endMask();
                i = static_cast<size_t>(item.end);
                continue;
            }
        }
        replay(item);
    }
}

// The plan can be relied on when the result is true; the cheap tests in front may end the check
// before it is filled in. Unlike hidingRect, this accepts no turned pictures.
bool CairoRenderer::fillingPlan(const FrameItem& item, QuadPlan& plan) const {
    // Most pictures have see-through pixels: those are told apart before any geometry.
    return item.kind == FrameItem::Kind::Quad && item.texture && item.texture->isOpaque() &&
           item.color.a == 255 && item.options.blend == BlendMode::Normal &&
           planQuad(*item.texture, item.source, item.dest, item.world, item.color, item.options,
                    _stack.front(), plan) &&
           plan.fills();
}

// Draws the list into the region and leaves the frame layer unclipped, with no layers open and the
// clear settled.
void CairoRenderer::drawThrough(pixman_region32_t* region, const std::vector<Hider>& hiders) {
    if (hiders.empty()) {
        clipFrameTo(region);
        drawRange(0, _items.size());
    } else {
        // Opaque pictures hide what lies under them: the calls before one are clipped to what
        // it leaves showing, so no pixel is drawn only to be covered. Pixels under a hider need
        // no clearing either; the rest is cleared now unless the first call that meets the
        // region covers it (a background), as a frame's first call may.
        pixman_region32_t shown;
        pixman_region32_init(&shown);
        // Computes the region minus the boxes of all hiders from the given one on, and tells
        // whether anything is left to draw.
        const auto showing = [&](size_t first) {
            pixman_region32_copy(&shown, region);
            for (size_t j = first; j < hiders.size(); ++j) {
                const PixelRect& r = hiders[j].box;
                pixman_region32_t box;
                pixman_region32_init_rect(&box, r.x0, r.y0, static_cast<unsigned>(r.x1 - r.x0),
                                          static_cast<unsigned>(r.y1 - r.y0));
                pixman_region32_subtract(&shown, &shown, &box);
                pixman_region32_fini(&box);
            }
            return pixman_region32_not_empty(&shown);
        };
        // If the first call covers the region, the request is left pending for that call to
        // settle.
        if (_pendingClear && !firstCallCovers(region)) {
            if (showing(0)) {
                clipFrameTo(&shown);
                ensureCleared(false);
            }
            // Reset even when the hiders left nothing to clear; a request still pending would make
            // a later ensureCleared(false) fill the region after all.
            _pendingClear = false;
        }
        size_t from = 0;
        // There is one range more than there are hiders. With hiders at items 5 and 9 of 12, items
        // 0 to 4 avoid both boxes, 5 to 8 avoid the second, and 9 to 11 get the whole region.
        // Hiders sharing an index give an empty range, which is skipped.
        for (size_t k = 0; k <= hiders.size(); ++k) {
            const size_t to = k < hiders.size() ? hiders[k].index : _items.size();
            if (from < to && showing(k)) {
                clipFrameTo(&shown);
                drawRange(from, to);
            }
            from = to;
        }
        pixman_region32_fini(&shown);
    }
    // Closing a layer may still draw into the frame, and so may the clear, so both happen while
    // the clip is in force. It comes off last, or it would also cut later drawing.
    closeOpenLayers();
    ensureCleared(false);
    Layer& after = _stack.front();
    after.clip = nullptr;
    after.mask = nullptr;
    pixman_image_set_clip_region32(after.image, nullptr);
}

// The first call that meets the region's extents, or the first marker, decides. A marker is not a
// quad and so gives false, as does an empty list. Covering the extents is more than needed, but
// implies covering the region.
bool CairoRenderer::firstCallCovers(pixman_region32_t* region) const {
    const pixman_box32_t* e = pixman_region32_extents(region);
    for (const FrameItem& item : _items) {
        if (!item.meets(*e) && item.paints()) {
            continue;
        }
        QuadPlan plan;
        return fillingPlan(item, plan) && plan.pixels.x0 <= e->x1 && plan.pixels.y0 <= e->y1 &&
               plan.pixels.x1 >= e->x2 && plan.pixels.y1 >= e->y2;
    }
    return false;
}

// Compares the recorded list with the last one, gathers the pixels that may differ into a region,
// and redraws those, the whole frame, or nothing. The list then becomes the one the next frame is
// compared with.
void CairoRenderer::drawCollected() {
    // Must come before any replay, so that the calls now draw and are not recorded again.
    _stack.front().collect = false;
    _openGroups.clear();
    const int width = getFrameWidth();
    const int height = getFrameHeight();
    bool full = !_partial || !_haveLast || _frame->getGeneration() != _drawnGeneration ||
                _clearPixel != _lastClearPixel || _bilinear != _lastBilinear;
    pixman_region32_t region;
    pixman_region32_init(&region);
    if (!full) {
        // What differs lies between the longest common start and end of the two lists: the
        // pixels either version of those calls touches. Group markers carry their group's box,
        // so a changed threshold or stencil place counts for all of it.
        const size_t n0 = _lastItems.size();
        const size_t n1 = _items.size();
        size_t same = 0;
        while (same < n0 && same < n1 && _lastItems[same] == _items[same]) {
            ++same;
        }
        size_t tail = 0;
        // The limits keep the common end from overlapping the common start. Going from A B B C to
        // A B C, the start takes A B and the end takes C, which leaves the second B of the old
        // list as the one difference.
        while (tail < n0 - same && tail < n1 - same &&
               _lastItems[n0 - 1 - tail] == _items[n1 - 1 - tail]) {
            ++tail;
        }
        const auto add = [&](const PixelRect& r) {
            if (r.x0 < r.x1 && r.y0 < r.y1) {
                pixman_region32_union_rect(&region, &region, r.x0, r.y0,
                                           static_cast<unsigned>(r.x1 - r.x0),
                                           static_cast<unsigned>(r.y1 - r.y0));
            }
        };
        if (n0 == n1) {
            // The same calls, some of them changed: only those count. A turned picture outside
            // any group counts only where it is not flat.
            std::vector<pixman_box32_t> turned;
            std::vector<PixelRect> drawnInto;
            const auto deeper = [](const FrameItem& item, int& depth) {
                if (item.isGroupStart()) {
                    ++depth;
                } else if (item.kind == FrameItem::Kind::ClipEnd ||
                           item.kind == FrameItem::Kind::MaskEnd) {
                    --depth;
                }
            };
            int depthWas = 0, depthNow = 0;
            // Begins at 0 and not at the first difference, because the group depth of both lists
            // has to be counted from the start.
            for (size_t i = 0; i < n1 - tail; ++i) {
                const FrameItem& was = _lastItems[i];
                const FrameItem& now = _items[i];
                // The checks run from narrow to wide: first the parts of a texture that were drawn
                // into, then, outside groups, the parts of a turned quad. If neither can narrow
                // the change down, both boxes count: a sprite moving from x 10..20 to 15..25 must
                // restore 10..15 as well as paint its new place.
                if (i >= same && !(was == now) && !partlyChanged(was, now, drawnInto) &&
                    (depthWas != 0 || depthNow != 0 || !turnedQuadChanges(was, now, turned))) {
                    add(was.box);
                    add(now.box);
                } else if (i >= same && !(was == now)) {
                    for (const PixelRect& r : drawnInto) {
                        add(r);
                    }
                }
                deeper(was, depthWas);
                deeper(now, depthNow);
            }
            if (!turned.empty()) {
                pixman_region32_t parts;
                pixman_region32_init_rects(&parts, turned.data(), static_cast<int>(turned.size()));
                pixman_region32_union(&region, &region, &parts);
                pixman_region32_fini(&parts);
            }
        } else {
            // With different counts the items cannot be paired by index, so everything between the
            // common start and end counts, from both lists.
            for (size_t i = same; i < n0 - tail; ++i) {
                add(_lastItems[i].box);
            }
            for (size_t i = same; i < n1 - tail; ++i) {
                add(_items[i].box);
            }
        }
        int count = 0;
        const pixman_box32_t* rects = pixman_region32_rectangles(&region, &count);
        int64_t area = 0;
        for (int i = 0; i < count; ++i) {
            area += int64_t(rects[i].x2 - rects[i].x1) * (rects[i].y2 - rects[i].y1);
        }
        // Most of the frame changed: one whole pass is cheaper than many clipped ones.
        full = area * 2 > int64_t(width) * height || count > 4096;
    }
    _changed.clear();
    if (full) {
        _wasFull = true;
        _changed.push_back({0, 0, width, height});
        pixman_region32_t whole;
        pixman_region32_init_rect(&whole, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
        const std::vector<Hider> hiders = findHiders(&whole);
        // With nothing hidden and the whole frame wanted, the calls are replayed directly, without
        // the cost of building a clip.
        if (hiders.empty()) {
            for (const FrameItem& item : _items) {
                replay(item);
            }
        } else {
            drawThrough(&whole, hiders);
        }
        pixman_region32_fini(&whole);
    } else if (pixman_region32_not_empty(&region)) {
        _wasFull = false;
        int count = 0;
        const pixman_box32_t* rects = pixman_region32_rectangles(&region, &count);
        for (int i = 0; i < count; ++i) {
            _changed.push_back({rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
        }
        drawThrough(&region, findHiders(&region));
    } else {
        _wasFull = false;
        // Left pending, the request would be carried out by endFrame and wipe the picture that is
        // being kept.
        _pendingClear = false;  // nothing changed: the frame already shows this
    }
    _lastFrameDrew = full || pixman_region32_not_empty(&region);
    pixman_region32_fini(&region);
    // A swap lets both lists keep their storage from frame to frame.
    _lastItems.swap(_items);
    _items.clear();
    _haveLast = true;
    _lastClearPixel = _clearPixel;
    _lastBilinear = _bilinear;
}

// Takes layers off from the top until the frame alone is left. Targets and masked content are
// finished in the regular way; other layers are dropped without being drawn to the one below, and
// their scratch goes back before the layer that names it is popped.
void CairoRenderer::closeOpenLayers() {
    while (_stack.size() > 1) {
        if (top().kind == LayerKind::Target) {
            popTarget();
        } else if (top().kind == LayerKind::MaskedContent) {
            endMask();
        } else {
            giveBackScratch(top().scratch);
            _stack.pop_back();
        }
    }
}

// A null root still goes through both ends of the frame, which leaves it cleared.
void CairoRenderer::renderScene(Node* root) {
    beginFrame();
    if (root && _frame) {
        root->visit(*this, AffineTransform::IDENTITY, RenderState());
    }
    endFrame();
}

// The caller owns the image and has to release it, as saveFrame does. Without a frame the result
// is an empty image, not null, so callers need no check.
Image* CairoRenderer::readFrame() const {
    if (!_frame) {
        return new Image();
    }
    return _frame->newImage();
}

bool CairoRenderer::saveFrame(const std::string& path) const {
    Image* image = readFrame();
    const bool ok = image->saveToFile(path, true);
    image->release();
    return ok;
}

// Handles a quad whose texture was drawn into while the call itself stayed the same. True means
// that boxes holds all the frame pixels to redraw, possibly none; false means the caller has to
// find the change some other way.
bool CairoRenderer::partlyChanged(const FrameItem& before, const FrameItem& after,
                                  std::vector<PixelRect>& boxes) const {
    boxes.clear();
    if (after.kind != FrameItem::Kind::Quad || before.generation == after.generation) {
        return false;
    }
    // Giving the old item the new generation lets the ordinary comparison tell whether anything
    // else differs.
    FrameItem same = before;
    same.generation = after.generation;
    thread_local std::vector<Texture2D::PixelBox> changes;
    if (!(same == after) || !after.texture->changedSince(before.generation, changes)) {
        return false;
    }
    const Texture2D& texture = *after.texture;
    const Rect source = texelRect(texture, after.source);
    const double sx = std::max(0.0, double(std::lround(source.origin.x)));
    const double sy = std::max(0.0, double(std::lround(source.origin.y)));
    const double sw =
        std::min(texture.getPixelsWide() - sx, double(std::lround(source.size.width)));
    const double sh =
        std::min(texture.getPixelsHigh() - sy, double(std::lround(source.size.height)));
    // The source covers no texels of the texture, so no change in it can show: true with an empty
    // list.
    if (sw <= 0 || sh <= 0) {
        return true;
    }
    const Matrix quad{after.dest.size.width, 0, 0, after.dest.size.height, after.dest.origin.x,
                      after.dest.origin.y};
    const Matrix device = mul(mul(quad, fromAffine(after.world)), _stack.front().base);
    const PixelRect& limit = after.box;  // what the call can touch at all
    for (const Texture2D::PixelBox& c : changes) {
        // The changed texels and the one more a filter's taps reach, as the quad's own 0..1
        // coordinates (v up, as planQuad maps them), then in frame pixels.
        const double u0 = (c.x0 - 1 - sx) / sw, u1 = (c.x1 + 1 - sx) / sw;
        // Texture rows run down while v runs up, so the two edges swap. In an unflipped 100x50
        // source at the texture's corner, texels x 20..30, y 10..20 give u 0.19 to 0.31 and v 1 -
        // 21/50 = 0.58 to 1 - 9/50 = 0.82.
        const double v0 = 1 - (c.y1 + 1 - sy) / sh, v1 = 1 - (c.y0 - 1 - sy) / sh;
        // A flip mirrors the range and exchanges its ends to keep them ascending: u 0.19 to 0.31
        // becomes 0.69 to 0.81.
        const double ua = after.options.flipX ? 1 - u1 : u0;
        const double ub = after.options.flipX ? 1 - u0 : u1;
        const double va = after.options.flipY ? 1 - v1 : v0;
        const double vb = after.options.flipY ? 1 - v0 : v1;
        double xs[4], ys[4];
        applyTo(device, ua, va, xs[0], ys[0]);
        applyTo(device, ub, va, xs[1], ys[1]);
        applyTo(device, ua, vb, xs[2], ys[2]);
        applyTo(device, ub, vb, xs[3], ys[3]);
        // All four corners are needed, as a turned quad may have its extremes at any of them. One
        // more pixel each way allows for rounding.
        const double x0 = std::floor(*std::min_element(xs, xs + 4)) - 1;
        const double x1 = std::ceil(*std::max_element(xs, xs + 4)) + 1;
        const double y0 = std::floor(*std::min_element(ys, ys + 4)) - 1;
        const double y1 = std::ceil(*std::max_element(ys, ys + 4)) + 1;
        if (!std::isfinite(x0 + x1 + y0 + y1)) {
            return false;
        }
        // Cut to the call's own box, which also disposes of changes outside the source: they map
        // outside the quad and mostly end up empty here.
        const PixelRect box{static_cast<int>(std::max<double>(x0, limit.x0)),
                            static_cast<int>(std::max<double>(y0, limit.y0)),
                            static_cast<int>(std::min<double>(x1, limit.x1)),
                            static_cast<int>(std::min<double>(y1, limit.y1))};
        if (box.x0 < box.x1 && box.y0 < box.y1) {
            boxes.push_back(box);
        }
    }
    return true;
}

}  // namespace eng
