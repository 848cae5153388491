// Render targets, clipping stencils and masks.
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

namespace {

// Shared by every renderer: a target drawn by one and then by another the same way is still
// left alone. Never freed, as it may hold textures until the very end; emptied by a purge (a
// change of screen), so that the pictures drawn into a photo of the screen that went can go.
std::vector<std::unique_ptr<CairoRenderer::TargetMemory>>& targetMemory() {
    // Built on first use, so the purge callback is registered once. The callback holds the
    // vector's pointer, which stays good because the vector is emptied and not deleted.
    static auto* memory = [] {
        auto* made = new std::vector<std::unique_ptr<CairoRenderer::TargetMemory>>();
        Director::getInstance()->addPurgeCallback([made] { made->clear(); });
        return made;
    }();
    return *memory;
}

}  // namespace

// Finds the part of the parent layer, in its pixels, that a stencil can affect; the right and
// bottom edges are exclusive. False means nothing can show: the parent is empty, or an ordinary
// stencil has no area or misses the layer.
bool CairoRenderer::stencilPixels(const Layer& parent, const Rect& stencilBounds, bool inverted,
                                  int& x0, int& y0, int& x1, int& y1) {
    // An inverted stencil keeps what lies outside it: the whole layer may show.
    x0 = 0;
    y0 = 0;
    x1 = parent.width;
    y1 = parent.height;
    if (parent.empty) {
        return false;
    }
    if (inverted) {
        return true;
    }
    // Maps the unit square onto the stencil's bounds, and parent.base takes it on to pixels.
    // Bounds at (10, 20) of size 30 by 40 send the corner (1, 1) to (40, 60).
    const Matrix box{
        stencilBounds.size.width, 0, 0, stencilBounds.size.height, stencilBounds.origin.x,
        stencilBounds.origin.y};
    return stencilBounds.size.width > 0 && stencilBounds.size.height > 0 &&
           unitBox(mul(box, parent.base), parent.width, parent.height, x0, y0, x1, y1);
}

// Lends a pixel buffer with a pixman image over it. _scratchPool owns the buffers for good and
// _freeScratch lists those not in use, so each loan must end in giveBackScratch. With `cleared`
// false the old pixels remain and the caller has to write all it will read.
CairoRenderer::Scratch* CairoRenderer::takeScratch(int width, int height,
                                                   pixman_format_code_t format, bool cleared) {
    Scratch* scratch = nullptr;
    if (!_freeScratch.empty()) {
        scratch = _freeScratch.back();
        _freeScratch.pop_back();
    } else {
        _scratchPool.push_back(std::make_unique<Scratch>());
        scratch = _scratchPool.back().get();
    }
    const int bytesPerPixel = PIXMAN_FORMAT_BPP(format) / 8;
    // Rows are rounded up to whole 32-bit words, as pixman requires: 5 pixels of one byte take 2
    // words, a stride of 8 bytes.
    const int strideWords = (width * bytesPerPixel + 3) / 4;
    const size_t words = static_cast<size_t>(strideWords) * height;
    // Only the image is tied to size and format; the memory beneath it is kept for the next shape.
    if (scratch->image && (scratch->width != width || scratch->height != height ||
                           pixman_image_get_format(scratch->image) != format)) {
        pixman_image_unref(scratch->image);
        scratch->image = nullptr;
    }
    // Growing can move the storage the image points into, so the image has to go first.
    if (scratch->pixels.size() < words) {
        if (scratch->image) {
            pixman_image_unref(scratch->image);
            scratch->image = nullptr;
        }
        scratch->pixels.resize(words);
    }
    if (cleared) {
        std::memset(scratch->pixels.data(), 0, words * 4);
    }
    if (!scratch->image) {
        scratch->image = pixman_image_create_bits(format, width, height, scratch->pixels.data(),
                                                  strideWords * 4);
        scratch->width = width;
        scratch->height = height;
    }
    return scratch;
}

void CairoRenderer::giveBackScratch(Scratch* scratch) {
    // Empty layers carry no scratch, so null is accepted here and callers need not check.
    if (scratch) {
        _freeScratch.push_back(scratch);
    }
}

CairoRenderer::Layer CairoRenderer::openLayer(LayerKind kind, const Rect& stencilBounds,
                                              bool inverted) const {
    // A layer must already be on the stack. The new one covers just the parent's pixels that
    // stencilPixels found and stays marked empty if there are none; the caller gives it an image
    // and pushes it.
    const Layer parent = _stack.back();
    Layer layer;
    layer.kind = kind;
    layer.inverted = inverted;
    layer.empty = true;
    int x0, y0, x1, y1;
    if (stencilPixels(parent, stencilBounds, inverted, x0, y0, x1, y1)) {
        layer.empty = false;
        layer.width = x1 - x0;
        layer.height = y1 - y0;
        layer.offsetX = x0;
        layer.offsetY = y0;
        // Shifts the drawing so that the parent's pixel (x0, y0) is the layer's (0, 0): with an
        // offset of (40, 20), what fell on (50, 30) now falls on (10, 10).
        layer.base = mul(parent.base, Matrix{1, 0, 0, 1, double(-x0), double(-y0)});
    }
    return layer;
}

// Starts the two-pass clip. The content is drawn into a layer of its own, then beginStencil opens
// a second layer for the stencil, and endClip puts the content into the parent where the stencil
// lets it. While a frame or target is being collected, the three calls only note items to be
// replayed later.
void CairoRenderer::beginClip(const Rect& stencilBounds, bool inverted) {
    if (collecting()) {
        FrameItem item;
        item.kind = FrameItem::Kind::ClipBegin;
        item.dest = stencilBounds;
        item.inverted = inverted;
        // An inverted stencil shows what is outside its bounds, so the bounds say nothing about
        // what may be touched and the whole layer is taken.
        item.box = inverted ? PixelRect{0, 0, top().width, top().height}
                            : quadBox(Rect(), stencilBounds, AffineTransform::IDENTITY);
        // Remembers the opening item's index, so that the matching end can find its box and fill
        // in its `end`.
        _openGroups.push_back(static_cast<int>(_items.size()));
        _items.push_back(std::move(item));
        return;
    }
    // The new layer will be composited onto this one, which a list of recorded draws cannot take;
    // it needs real pixels first.
    if (!_stack.empty() && top().recording) {
        drawRecordedStencil();
    }
    if (_stack.empty()) {
        return;
    }
    Layer layer = openLayer(LayerKind::ClipContent, stencilBounds, inverted);
    // An empty layer is pushed all the same, without pixels, so that the later calls still find
    // their pair.
    if (!layer.empty) {
        layer.scratch = takeScratch(layer.width, layer.height, PIXMAN_a8r8g8b8);
        layer.image = layer.scratch->image;
    }
    _stack.push_back(layer);
}

void CairoRenderer::beginStencil() {
    if (collecting()) {
        if (!_openGroups.empty()) {
            FrameItem item;
            item.kind = FrameItem::Kind::ClipStencil;
            item.box = _items[static_cast<size_t>(_openGroups.back())].box;
            _items.push_back(std::move(item));
        }
        return;
    }
    if (_stack.empty() || top().kind != LayerKind::ClipContent) {
        logWarning("CairoRenderer: beginStencil without beginClip");
        return;
    }
    // Copied from the content layer, so both have the same size, offset and base, and endClip can
    // match them pixel by pixel. Only the scratch must be its own.
    Layer layer = top();
    layer.kind = LayerKind::ClipStencil;
    if (!layer.empty) {
        layer.scratch = takeScratch(layer.width, layer.height, PIXMAN_a8r8g8b8);
        layer.image = layer.scratch->image;
    }
    _stack.push_back(layer);
}

void CairoRenderer::endClip(float alphaThreshold) {
    if (collecting()) {
        if (!_openGroups.empty()) {
            const int start = _openGroups.back();
            _openGroups.pop_back();
            FrameItem item;
            item.kind = FrameItem::Kind::ClipEnd;
            item.threshold = alphaThreshold;
            item.box = _items[static_cast<size_t>(start)].box;
            // The closing item is pushed just below, so the present size is the index it will
            // have.
            _items[static_cast<size_t>(start)].end = static_cast<int>(_items.size());
            _items.push_back(std::move(item));
        }
        return;
    }
    // Three layers at least: the parent, the content and the stencil.
    if (_stack.size() < 3 || top().kind != LayerKind::ClipStencil) {
        logWarning("CairoRenderer: endClip without beginClip and beginStencil");
        return;
    }
    const Layer stencil = _stack.back();
    _stack.pop_back();
    const Layer content = _stack.back();
    _stack.pop_back();
    if (!content.empty) {
        // Alpha test of the stencil into a 0/255 mask.
        uint8_t keep[256];
        // The test is done once per alpha value, not per pixel. At threshold 0.5, alpha 127
        // (0.498) fails and 128 (0.502) passes. No alpha could exceed a threshold of 1, so there
        // any alpha above 0 counts as inside. An inverted clip swaps the answer.
        for (int a = 0; a < 256; ++a) {
            const bool inside = alphaThreshold >= 1.f ? a > 0 : a / 255.f > alphaThreshold;
            keep[a] = (inside != content.inverted) ? 255 : 0;
        }
        // Taken uncleared, because the loop below writes every pixel of the mask.
        Scratch* mask = takeScratch(content.width, content.height, PIXMAN_a8, false);
        const uint32_t* sbits = pixman_image_get_data(stencil.image);
        const int sstride = pixman_image_get_stride(stencil.image) / 4;
        auto* mbits = reinterpret_cast<uint8_t*>(pixman_image_get_data(mask->image));
        const int mstride = pixman_image_get_stride(mask->image);
        for (int y = 0; y < content.height; ++y) {
            const uint32_t* srow = sbits + static_cast<size_t>(y) * sstride;
            uint8_t* mrow = mbits + static_cast<size_t>(y) * mstride;
            for (int x = 0; x < content.width; ++x) {
                mrow[x] = keep[srow[x] >> 24];
            }
        }
        ensureCleared(false);
        // The offsets place the content back where openLayer cut it from the parent.
        pixman_image_composite32(PIXMAN_OP_OVER, content.image, mask->image, top().image, 0, 0, 0,
                                 0, content.offsetX, content.offsetY, content.width,
                                 content.height);
        giveBackScratch(mask);
    }
    // Only now, after the last read: a scratch given back may be lent out and overwritten.
    giveBackScratch(stencil.scratch);
    giveBackScratch(content.scratch);
}

// Directs drawing into a texture until popTarget. Calls are collected first and popTarget decides
// whether they need to be drawn at all.
void CairoRenderer::pushTarget(Texture2D& target) {
    if (!_stack.empty() && top().recording) {
        drawRecordedStencil();
    }
    Layer layer;
    layer.kind = LayerKind::Target;
    layer.image = target.getPixmanImage();
    layer.width = target.getPixelsWide();
    layer.height = target.getPixelsHigh();
    // The y axis points up in the drawing and down in the pixels: in a target 100 high, y = 10
    // lands on 90.
    layer.base = {1, 0, 0, -1, 0, double(layer.height)};
    layer.texture = &target;
    layer.empty = layer.image == nullptr;
    // The target's drawing is collected too: drawn the same way over a clear as last time, it
    // would come out as it is, so it is left alone (a grid's capture of still children).
    layer.collect = !layer.empty;
    if (layer.collect) {
        // The items collected so far for the layer outside are set aside, so the target's list
        // starts empty. popTarget swaps them back, and targets can nest this way.
        auto saved = std::make_unique<Collection>();
        saved->items.swap(_items);
        saved->openGroups.swap(_openGroups);
        _savedCollections.push_back(std::move(saved));
    }
    // Keeps the texture alive while the layer points at it; popTarget releases it.
    target.retain();
    _stack.push_back(layer);
}

// Targets are remembered by address, so an entry left behind could be matched with another texture
// placed there later.
void CairoRenderer::forgetTarget(const Texture2D& target) {
    auto& all = targetMemory();
    all.erase(
        std::remove_if(all.begin(), all.end(), [&](const auto& m) { return m->target == &target; }),
        all.end());
}

// Compares the collected drawing with what is remembered for this texture and replays it only if
// it differs. It then stores the new list, restores the outer collection and tells the texture
// which parts changed.
void CairoRenderer::popTarget() {
    if (_stack.empty() || top().kind != LayerKind::Target) {
        logWarning("CairoRenderer: popTarget without pushTarget");
        return;
    }
    Texture2D* texture = top().texture;
    bool changed = true;
    static uint64_t targetClock = 0;
    if (top().collect) {
        // Turned off before the replay, so that the replayed calls draw instead of being collected
        // again.
        top().collect = false;
        std::vector<FrameItem> items;
        items.swap(_items);
        _openGroups.clear();
        TargetMemory* memory = nullptr;
        for (auto& m : targetMemory()) {
            if (m->target == texture) {
                memory = m.get();
                break;
            }
        }
        // All four conditions are needed. The generation shows that nothing else altered the
        // texture since, and the leading clear makes the result independent of the old pixels: the
        // same translucent stamp without a clear would darken the picture each time.
        changed = !(memory && memory->generation == texture->getGeneration() && !items.empty() &&
                    items.front().kind == FrameItem::Kind::Clear && memory->items == items);
        if (changed) {
            const size_t depth = _stack.size();
            for (const FrameItem& item : items) {
                replay(item);
            }
            while (_stack.size() > depth) {  // groups the drawing left open
                // Masked content has set a clip region on an image it shares with the layer
                // beneath, which endMask puts back; the other kinds hold at most a scratch.
                if (top().kind == LayerKind::MaskedContent) {
                    endMask();
                } else {
                    giveBackScratch(top().scratch);
                    _stack.pop_back();
                }
            }
        }
        if (!memory) {
            auto& all = targetMemory();
            // Up to 16 targets are remembered; after that the one unused for longest gives up its
            // place.
            if (all.size() < 16) {
                all.push_back(std::make_unique<TargetMemory>());
                memory = all.back().get();
            } else {
                memory = std::min_element(all.begin(), all.end(), [](const auto& l, const auto& r) {
                             return l->lastUse < r->lastUse;
                         })->get();
            }
            memory->target = texture;
        }
        memory->items = std::move(items);
        memory->lastUse = ++targetClock;
        _items.swap(_savedCollections.back()->items);
        _openGroups.swap(_savedCollections.back()->openGroups);
        _savedCollections.pop_back();
        // clearTarget sets this on the layer during the replay, so it has to be read before the
        // layer goes.
        const bool opaque = top().opaque;
        _stack.pop_back();
        if (changed) {
            // What the calls can touch: a stroke's few stamps leave the rest of the picture as
            // it was, and the frame showing it need redraw only there.
            std::vector<Texture2D::PixelBox> boxes;
            bool whole = false;
            for (const FrameItem& item : memory->items) {
                const PixelRect& b = item.box;
                whole = whole || item.kind == FrameItem::Kind::Clear;
                // Items that paint nothing, or whose box is empty, cannot have changed a pixel.
                if (b.x0 < b.x1 && b.y0 < b.y1 && item.paints()) {
                    boxes.push_back({b.x0, b.y0, b.x1, b.y1});
                }
            }
            if (whole) {
                texture->markChanged();
                // Drawn anew over a clear: after a transparent one only the calls' boxes hold
                // paint.
                bool known = false;
                Texture2D::PixelBox painted;
                for (const FrameItem& item : memory->items) {
                    const PixelRect& b = item.box;
                    if (item.kind == FrameItem::Kind::Clear) {
                        // Each clear starts the count afresh, as it wipes what came before. After
                        // one that is not fully transparent the paint covers the whole picture, so
                        // no smaller box is claimed.
                        known = item.color.a == 0;
                        painted = {};
                    } else if (item.paints() && b.x0 < b.x1 && b.y0 < b.y1) {
                        const bool none = painted.x0 >= painted.x1 || painted.y0 >= painted.y1;
                        // Grows the box to hold both: (10, 10, 20, 20) and (30, 5, 40, 15) give
                        // (10, 5, 40, 20). An empty box is replaced, not joined, or it would pull
                        // the result towards (0, 0).
                        painted = none
                                      ? Texture2D::PixelBox{b.x0, b.y0, b.x1, b.y1}
                                      : Texture2D::PixelBox{
                                            std::min(painted.x0, b.x0), std::min(painted.y0, b.y0),
                                            std::max(painted.x1, b.x1), std::max(painted.y1, b.y1)};
                    }
                }
                if (known) {
                    texture->setPaintedBox(painted);
                }
            } else {
                texture->markChanged(boxes.data(), static_cast<int>(boxes.size()));
            }
            if (opaque) {
                texture->markOpaque();
            }
        }
        // Read after the marks above, so the next comparison does not take this drawing's own
        // change for someone else's.
        memory->generation = texture->getGeneration();
        texture->release();
        return;
    }
    // Reached when the target had no image: nothing was collected, and no outer list was set aside
    // to bring back.
    const bool opaque = top().opaque;
    _stack.pop_back();
    texture->markChanged();
    if (opaque) {
        texture->markOpaque();
    }
    texture->release();
}

void CairoRenderer::clearTarget(const Color4B& color) {
    if (collecting()) {
        FrameItem item;
        item.kind = FrameItem::Kind::Clear;
        item.color = color;
        item.box = {0, 0, top().width, top().height};
        _items.push_back(std::move(item));
        return;
    }
    if (!_stack.empty() && top().recording) {
        drawRecordedStencil();
    }
    if (_stack.empty() || top().empty) {
        return;
    }
    // This clear covers the whole frame, so one still waiting has nothing left to do.
    if (top().kind == LayerKind::Frame) {
        _pendingClear = false;
    }
    // Remembered on the layer for popTarget, which passes it on to the texture.
    top().opaque = color.a == 255;
    fillRect(0, 0, top().width, top().height, premultipliedPixel(color));
}

// Overwrites pixels without blending. Under a clip each row is filled only within the clip's runs,
// so a clear inside a mask leaves the pixels outside it alone.
void CairoRenderer::fillRect(int x0, int y0, int x1, int y1, uint32_t pixel) {
    const Layer& layer = top();
    if (!layer.clip) {
        fillImage(layer.image, x0, y0, x1 - x0, y1 - y0, pixel);
        return;
    }
    uint32_t* bits = pixman_image_get_data(layer.image);
    const int stride = pixman_image_get_stride(layer.image) / 4;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = bits + static_cast<size_t>(y) * stride;
        raster::forEachRun(layer.clip, y, x0, x1,
                           [&](int a, int b) { std::fill(row + a, row + b, pixel); });
    }
}

// Turns a stencil kept as a list of draws into pixels. It works on the top layer, which must be
// recording and not empty.
void CairoRenderer::drawRecordedStencil() {
    Layer& layer = top();
    // Turned off before the loop, so that the draws below go to the pixels and are not recorded
    // again.
    layer.recording = false;
    layer.scratch = takeScratch(layer.width, layer.height, PIXMAN_a8r8g8b8);
    layer.image = layer.scratch->image;
    std::vector<StencilDraw> draws;
    // Takes the list away from the member, so it is empty afterwards; a caller that still needs it
    // must copy it first.
    draws.swap(_stencilDraws);
    for (const StencilDraw& d : draws) {
        if (d.texture) {
            drawTexture(*d.texture, d.source, d.dest, d.world, d.color, d.options);
        } else {
            drawSolidRect(d.dest, d.world, d.color);
        }
    }
}

// Starts the mask that is kept as runs instead of a second picture: the stencil comes first here,
// then beginMaskedContent, the content and endMask. False means nothing was opened and the caller
// must use beginClip and its companions.
bool CairoRenderer::beginMask(const Rect& stencilBounds, bool inverted) {
    if (collecting()) {
        // A mask inside a mask's stencil takes the two-pass way, as it will when drawn.
        for (int g : _openGroups) {
            // A negative entry is a mask whose stencil is still being drawn.
            if (g < 0) {
                return false;
            }
        }
        FrameItem item;
        item.kind = FrameItem::Kind::MaskBegin;
        item.dest = stencilBounds;
        item.inverted = inverted;
        item.box = inverted ? PixelRect{0, 0, top().width, top().height}
                            : quadBox(Rect(), stencilBounds, AffineTransform::IDENTITY);
        // Negative while its stencil is drawn.
        _openGroups.push_back(-static_cast<int>(_items.size()) - 1);
        _items.push_back(std::move(item));
        return true;
    }
    if (_stack.empty() || top().recording) {
        return false;
    }
    if (top().kind == LayerKind::MaskStencil) {
        return false;  // a mask inside a mask's stencil takes the two-pass way
    }
    ensureCleared(false);
    Layer layer = openLayer(LayerKind::MaskStencil, stencilBounds, inverted);
    // No pixels are taken yet. The stencil's draws are recorded, and if a kept mask was made from
    // the same ones they need not be drawn at all.
    layer.recording = !layer.empty;
    _stencilDraws.clear();
    _stack.push_back(layer);
    return true;
}

void CairoRenderer::beginMaskedContent(float alphaThreshold) {
    if (collecting()) {
        if (!_openGroups.empty() && _openGroups.back() < 0) {
            // Undoes the coding of beginMask: index 5 was stored as -6 and comes back as 5. The
            // extra 1 is there so that index 0 can be marked too.
            _openGroups.back() = -_openGroups.back() - 1;
            FrameItem item;
            item.kind = FrameItem::Kind::MaskContent;
            item.threshold = alphaThreshold;
            item.box = _items[static_cast<size_t>(_openGroups.back())].box;
            _items.push_back(std::move(item));
        }
        return;
    }
    if (_stack.size() < 2 || top().kind != LayerKind::MaskStencil) {
        logWarning("CairoRenderer: beginMaskedContent without beginMask");
        return;
    }
    Layer stencil = top();
    _stack.pop_back();
    // The content draws straight into the parent's pixels, through the mask's runs.
    Layer layer = top();
    // The layer is a copy of the parent with the same image and base. Texture and scratch are
    // cleared in the copy, since they belong to the parent.
    layer.kind = LayerKind::MaskedContent;
    layer.texture = nullptr;
    layer.scratch = nullptr;
    layer.recording = false;
    if (stencil.empty) {
        layer.empty = true;
        _stack.push_back(layer);
        return;
    }
    // Everything besides the draws that shapes the runs: position, size, inversion, threshold and
    // transform. A mask that differs in one of them cannot be reused.
    const auto sameBox = [&](const ClipMask& m) {
        return m.offsetX == stencil.offsetX && m.offsetY == stencil.offsetY &&
               m.width == stencil.width && m.height == stencil.height &&
               m.inverted == stencil.inverted && m.threshold == alphaThreshold &&
               m.base.a == stencil.base.a && m.base.b == stencil.base.b &&
               m.base.c == stencil.base.c && m.base.d == stencil.base.d &&
               m.base.tx == stencil.base.tx && m.base.ty == stencil.base.ty;
    };
    ClipMask* mask = nullptr;
    // If something inside the stencil forced it into pixels, recording is off and there is no list
    // of draws to compare.
    if (stencil.recording) {
        for (auto& m : _clipMasks) {
            if (sameBox(*m) && m->key == _stencilDraws) {
                mask = m.get();
                break;
            }
        }
    }
    if (!mask) {
        if (stencil.recording) {
            // Four masks are kept; a new one then takes over the least recently used.
            if (_clipMasks.size() < 4) {
                _clipMasks.push_back(std::make_unique<ClipMask>());
                mask = _clipMasks.back().get();
            } else {
                mask = std::min_element(
                           _clipMasks.begin(), _clipMasks.end(),
                           [](const auto& l, const auto& r) { return l->lastUse < r->lastUse; })
                           ->get();
            }
            // Copied now, because drawRecordedStencil empties the list.
            mask->key = _stencilDraws;
            // Put back for a moment, as drawRecordedStencil works on the top of the stack, then
            // read again for the scratch and image it received.
            _stack.push_back(stencil);
            drawRecordedStencil();
            stencil = top();
            _stack.pop_back();
        } else {
            if (!_freshMask) {
                _freshMask = std::make_unique<ClipMask>();
            }
            // A mask with no key is built anew each time, in a place the search above does not
            // look at.
            mask = _freshMask.get();
            mask->key.clear();
        }
        mask->base = stencil.base;
        mask->offsetX = stencil.offsetX;
        mask->offsetY = stencil.offsetY;
        mask->width = stencil.width;
        mask->height = stencil.height;
        mask->inverted = stencil.inverted;
        mask->threshold = alphaThreshold;
        // The alpha test of endClip, kept as runs.
        bool keep[256];
        for (int a = 0; a < 256; ++a) {
            const bool inside = alphaThreshold >= 1.f ? a > 0 : a / 255.f > alphaThreshold;
            keep[a] = inside != stencil.inverted;
        }
        // Row y has its runs from rowStart[y] up to rowStart[y + 1], hence one entry more than
        // there are rows. Runs are pairs of start and exclusive end in the parent's pixels: with
        // offsetX 10, kept pixels 2 to 4 and 7 in the first row give 12, 15, 17, 18 and make
        // rowStart[1] 4.
        mask->rowStart.assign(static_cast<size_t>(stencil.height) + 1, 0);
        mask->runs.clear();
        std::vector<pixman_box32_t> boxes;
        const uint32_t* sbits = pixman_image_get_data(stencil.image);
        const int sstride = pixman_image_get_stride(stencil.image) / 4;
        for (int y = 0; y < stencil.height; ++y) {
            const uint32_t* srow = sbits + static_cast<size_t>(y) * sstride;
            int x = 0;
            while (x < stencil.width) {
                while (x < stencil.width && !keep[srow[x] >> 24]) {
                    ++x;
                }
                const int from = x;
                while (x < stencil.width && keep[srow[x] >> 24]) {
                    ++x;
                }
                // Skipping can reach the end of the row without finding a kept pixel; that leaves
                // no run.
                if (from < x) {
                    mask->runs.push_back(stencil.offsetX + from);
                    mask->runs.push_back(stencil.offsetX + x);
                    // The same run as a box one row high, from which the pixman region is built.
                    boxes.push_back({stencil.offsetX + from, stencil.offsetY + y,
                                     stencil.offsetX + x, stencil.offsetY + y + 1});
                }
            }
            mask->rowStart[static_cast<size_t>(y) + 1] = static_cast<int>(mask->runs.size());
        }
        // Holds pointers into the two vectors, so it is set only when they have stopped growing.
        mask->clip = {stencil.offsetY, stencil.height, mask->rowStart.data(), mask->runs.data()};
        // A reused mask still holds its former region; it must be released before being
        // initialised again.
        pixman_region32_fini(&mask->region);
        pixman_region32_init_rects(&mask->region, boxes.data(), static_cast<int>(boxes.size()));
        giveBackScratch(stencil.scratch);
    }
    _stencilDraws.clear();
    // Stamped on reuse as well as on building, so a mask in steady use is not the one replaced.
    mask->lastUse = ++_maskClock;
    if (layer.clip && layer.mask) {
        // Inside an outer clip (another mask, or the frame's changed part): its runs cut too.
        if (_nestedMasks.size() <= _nestedDepth) {
            // Held by pointer, so the masks that outer layers refer to stay in place when the
            // vector grows.
            _nestedMasks.push_back(std::make_unique<ClipMask>());
        }
        // The cut goes into a mask of its own for this depth, and the kept mask remains whole for
        // use under a different outer clip.
        ClipMask& cut = *_nestedMasks[_nestedDepth++];
        const raster::Clip* outer = layer.clip;
        cut.rowStart.assign(static_cast<size_t>(mask->clip.height) + 1, 0);
        cut.runs.clear();
        for (int row = 0; row < mask->clip.height; ++row) {
            const int y = mask->clip.top + row;
            // Runs come in pairs, hence the step of 2. A run from 12 to 15 under an outer run from
            // 14 to 30 leaves 14 to 15.
            for (int k = mask->clip.rowStart[row]; k < mask->clip.rowStart[row + 1]; k += 2) {
                raster::forEachRun(outer, y, mask->clip.runs[k], mask->clip.runs[k + 1],
                                   [&](int a, int b) {
                                       cut.runs.push_back(a);
                                       cut.runs.push_back(b);
                                   });
            }
            cut.rowStart[static_cast<size_t>(row) + 1] = static_cast<int>(cut.runs.size());
        }
        cut.clip = {mask->clip.top, mask->clip.height, cut.rowStart.data(), cut.runs.data()};
        // The region must cover the same pixels as the runs just cut: fillRect goes by the runs,
        // pixman by the region.
        pixman_region32_intersect(&cut.region, &mask->region, &layer.mask->region);
        mask = &cut;
        layer.nested = true;
    } else {
        layer.nested = false;
    }
    layer.clip = &mask->clip;
    layer.mask = mask;
    // Set on the image itself, which the parent draws into as well, so endMask has to put the
    // former clip back.
    pixman_image_set_clip_region32(layer.image, &mask->region);
    _stack.push_back(layer);
}

void CairoRenderer::endMask() {
    if (collecting()) {
        // Zero or more means the stencil is finished and the content open, so the entry is the
        // plain index of the opening item.
        if (!_openGroups.empty() && _openGroups.back() >= 0) {
            const int start = _openGroups.back();
            _openGroups.pop_back();
            FrameItem item;
            item.kind = FrameItem::Kind::MaskEnd;
            item.box = _items[static_cast<size_t>(start)].box;
            _items[static_cast<size_t>(start)].end = static_cast<int>(_items.size());
            _items.push_back(std::move(item));
        }
        return;
    }
    if (_stack.empty() || top().kind != LayerKind::MaskedContent) {
        logWarning("CairoRenderer: endMask without beginMask and beginMaskedContent");
        return;
    }
    const Layer layer = top();
    _stack.pop_back();
    // An empty layer left the image's clip alone, so there is nothing to restore.
    if (!layer.empty) {
        // Back to the clip of the layer beneath, if it has one.
        ClipMask* outer = top().image == layer.image ? top().mask : nullptr;
        // A null region removes the clip altogether.
        pixman_image_set_clip_region32(layer.image, outer ? &outer->region : nullptr);
    }
    if (layer.nested) {
        // Frees this depth's cut mask for the next nested one.
        --_nestedDepth;
    }
}

}  // namespace eng
