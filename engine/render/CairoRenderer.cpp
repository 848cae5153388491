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

namespace eng {

namespace {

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
constexpr size_t kResampledFrames = 4;
constexpr uint64_t kResampledIdleFrames = 90;

// a then b, like AffineTransform::concat.
Matrix mul(const Matrix& m, const Matrix& t) {
    return {m.a * t.a + m.b * t.c, m.a * t.b + m.b * t.d,          m.c * t.a + m.d * t.c,
            m.c * t.b + m.d * t.d, m.tx * t.a + m.ty * t.c + t.tx, m.tx * t.b + m.ty * t.d + t.ty};
}

bool inverse(const Matrix& m, Matrix& out) {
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

Matrix fromAffine(const AffineTransform& t) {
    return {t.a, t.b, t.c, t.d, t.tx, t.ty};
}

void applyTo(const Matrix& m, double x, double y, double& ox, double& oy) {
    ox = m.a * x + m.c * y + m.tx;
    oy = m.b * x + m.d * y + m.ty;
}

// Device-pixel box of the unit square mapped by m, clipped to width × height.
bool unitBox(const Matrix& m, int width, int height, int& x0, int& y0, int& x1, int& y1) {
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

bool near(double v, double target) {
    return std::fabs(v - target) < 1e-4;
}

bool isInteger(double v) {
    return near(v, std::round(v));
}

uint32_t premultipliedPixel(const Color4B& c) {
    const uint32_t a = c.a;
    return (a << 24) | (((c.r * a + 127) / 255) << 16) | (((c.g * a + 127) / 255) << 8) |
           ((c.b * a + 127) / 255);
}

pixman_color_t pixmanColor(const Color4B& c) {
    const uint32_t a = c.a;
    auto channel = [a](uint32_t v) { return static_cast<uint16_t>((v * a + 127) / 255 * 257); };
    return {channel(c.r), channel(c.g), channel(c.b), static_cast<uint16_t>(a * 257)};
}

void setTransform(pixman_image_t* image, const Matrix& m) {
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

void fillImage(pixman_image_t* image, int x, int y, int w, int h, uint32_t pixel) {
    pixman_fill(pixman_image_get_data(image), pixman_image_get_stride(image) / 4, 32, x, y, w, h,
                pixel);
}

}  // namespace

namespace {

// Shared by every renderer: a target drawn by one and then by another the same way is still
// left alone. Never freed, as it may hold textures until the very end.
std::vector<std::unique_ptr<CairoRenderer::TargetMemory>>& targetMemory() {
    static auto* memory = new std::vector<std::unique_ptr<CairoRenderer::TargetMemory>>();
    return *memory;
}

}  // namespace

CairoRenderer::CairoRenderer() = default;

CairoRenderer::~CairoRenderer() {
    detachFromDirector();
    for (auto& scratch : _scratchPool) {
        if (scratch->image) {
            pixman_image_unref(scratch->image);
        }
    }
}

void CairoRenderer::setFrame(int width, int height, float scale, float originX, float originY) {
    _stack.clear();
    _haveLast = false;
    _lastItems.clear();
    _frame.reset();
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
    frame->release();
    _resampled.clear();
    _resampled.setBudget(static_cast<size_t>(width) * height * 4 * kResampledFrames);
    _scale = scale;
    _originX = originX;
    _originY = originY;
    Layer layer;
    layer.kind = LayerKind::Frame;
    layer.image = _frame->getPixmanImage();
    layer.width = width;
    layer.height = height;
    layer.base = {scale, 0, 0, -scale, -originX * scale, height + originY * scale};
    _stack.push_back(layer);
}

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
    director->setDrawHook([this](Renderer&, Scene& scene) { renderScene(&scene); });
}

void CairoRenderer::detachFromDirector() {
    Director* director = Director::getInstance();
    if (director->getRenderer() == this) {
        director->setRenderer(nullptr);
        director->setDrawHook(nullptr);
    }
}

void CairoRenderer::setClearColor(const Color4B& color) {
    _clearPixel = premultipliedPixel(color);
}

void CairoRenderer::ensureCleared(bool fullyCoveredByNextDraw) {
    if (!_pendingClear || _stack.empty() || top().kind != LayerKind::Frame) {
        return;
    }
    _pendingClear = false;
    if (!fullyCoveredByNextDraw) {
        fillRect(0, 0, top().width, top().height, _clearPixel);
    }
}

bool CairoRenderer::coversLayer(int x0, int y0, int x1, int y1) const {
    const Layer& layer = _stack.back();
    if (layer.mask) {
        // Only what the clip keeps is drawn, so covering its box covers everything.
        const pixman_box32_t* box = pixman_region32_extents(&layer.mask->region);
        return x0 <= box->x1 && y0 <= box->y1 && x1 >= box->x2 && y1 >= box->y2;
    }
    return x0 <= 0 && y0 <= 0 && x1 >= layer.width && y1 >= layer.height;
}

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
    _resampled.nextFrame(kResampledIdleFrames);
    _stack.front().collect = true;
    _items.clear();
    _openGroups.clear();
}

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
        _haveLast = false;
        _lastItems.clear();
        _wasFull = true;
        _changed.assign(1, PixelRect{0, 0, getFrameWidth(), getFrameHeight()});
    }
    ensureCleared(false);
    _frame->markChanged();
    _drawnGeneration = _frame->getGeneration();
}

void CairoRenderer::setKeepResampled(bool on) {
    _keepResampled = on;
    if (!on) {
        _resampled.clear();
    }
}

void CairoRenderer::setPartialRedraw(bool on) {
    _partial = on;
    _haveLast = false;
    _lastItems.clear();
}

CairoRenderer::PixelRect CairoRenderer::quadBox(const Rect& source, const Rect& dest,
                                                const AffineTransform& world) const {
    const Layer& layer = _stack.back();
    const Matrix quad{dest.size.width, 0, 0, dest.size.height, dest.origin.x, dest.origin.y};
    const Matrix device = mul(mul(quad, fromAffine(world)), layer.base);
    // Half a texel either way, where a turned quad's edge fades, and a pixel more.
    const double padU = source.size.width > 0 ? 0.5 / source.size.width : 0.0;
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
    if (!std::isfinite(x0 + x1 + y0 + y1) || x0 >= x1 || y0 >= y1) {
        return {};
    }
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

void CairoRenderer::keepInGroups(PixelRect& box) const {
    // What a clipped group draws shows only inside its stencil's box.
    for (int g : _openGroups) {
        const PixelRect& group = _items[static_cast<size_t>(g < 0 ? -g - 1 : g)].box;
        box.x0 = std::max(box.x0, group.x0);
        box.y0 = std::max(box.y0, group.y0);
        box.x1 = std::min(box.x1, group.x1);
        box.y1 = std::min(box.y1, group.y1);
    }
    if (box.x0 >= box.x1 || box.y0 >= box.y1) {
        box = {};
    }
}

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
            for (size_t i = 0; i + 1 < item.data.size(); i += 2) {
                offsets.emplace_back(item.data[i], item.data[i + 1]);
            }
            drawTextureStamps(*item.texture, item.source, item.dest, item.world, item.color,
                              item.options, offsets.data(), static_cast<int>(offsets.size()));
            break;
        }
        case Kind::Triangles:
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

void CairoRenderer::clipFrameTo(pixman_region32_t* region) {
    if (!_dirty) {
        _dirty = std::make_unique<ClipMask>();
    }
    ClipMask& dirty = *_dirty;
    pixman_region32_copy(&dirty.region, region);
    const pixman_box32_t* extents = pixman_region32_extents(region);
    int count = 0;
    const pixman_box32_t* rects = pixman_region32_rectangles(region, &count);
    dirty.rowStart.assign(static_cast<size_t>(std::max(0, extents->y2 - extents->y1)) + 1, 0);
    dirty.runs.clear();
    // Banded rectangles: every row of a band takes the band's runs, left to right.
    int k = 0;
    for (int y = extents->y1; y < extents->y2; ++y) {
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
    dirty.clip = {extents->y1, std::max(0, extents->y2 - extents->y1), dirty.rowStart.data(),
                  dirty.runs.data()};
    Layer& frame = _stack.front();
    frame.clip = &dirty.clip;
    frame.mask = &dirty;
    pixman_image_set_clip_region32(frame.image, &dirty.region);
}

std::vector<CairoRenderer::Hider> CairoRenderer::findHiders(pixman_region32_t* region) const {
    using Kind = FrameItem::Kind;
    const pixman_box32_t* extents = pixman_region32_extents(region);
    const int64_t least = int64_t(getFrameWidth()) * getFrameHeight() / kLeastHider;
    std::vector<Hider> hiders;
    int depth = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        const FrameItem& item = _items[i];
        if (item.isGroupStart()) {
            ++depth;
        } else if (item.kind == Kind::ClipEnd || item.kind == Kind::MaskEnd) {
            --depth;
        }
        QuadPlan plan;
        if (depth != 0 || !fillingPlan(item, plan)) {
            continue;
        }
        const PixelRect r{
            std::max(plan.pixels.x0, extents->x1), std::max(plan.pixels.y0, extents->y1),
            std::min(plan.pixels.x1, extents->x2), std::min(plan.pixels.y1, extents->y2)};
        if (r.x0 < r.x1 && r.y0 < r.y1 && int64_t(r.x1 - r.x0) * (r.y1 - r.y0) >= least) {
            hiders.push_back({i, r});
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

void CairoRenderer::drawRange(size_t from, size_t to) {
    const pixman_box32_t* extents = pixman_region32_extents(&_dirty->region);
    for (size_t i = from; i < to; ++i) {
        const FrameItem& item = _items[i];
        if (!item.meets(*extents)) {
            if (item.isGroupStart() && item.end > static_cast<int>(i)) {
                i = static_cast<size_t>(item.end);  // the whole group lies elsewhere
                continue;
            }
            if (item.paints()) {
                continue;
            }
        }
        replay(item);
    }
}

bool CairoRenderer::fillingPlan(const FrameItem& item, QuadPlan& plan) const {
    // Most pictures have see-through pixels: those are told apart before any geometry.
    return item.kind == FrameItem::Kind::Quad && item.texture && item.texture->isOpaque() &&
           item.color.a == 255 && item.options.blend == BlendMode::Normal &&
           planQuad(*item.texture, item.source, item.dest, item.world, item.color, item.options,
                    _stack.front(), plan) &&
           plan.fills();
}

void CairoRenderer::drawThrough(pixman_region32_t* region, const std::vector<Hider>& hiders) {
    if (hiders.empty()) {
        clipFrameTo(region);
        drawRange(0, _items.size());
    } else {
        // Opaque upright pictures hide what lies under them: the calls before one are clipped
        // to what it leaves showing, so no pixel is drawn only to be covered. Pixels under a
        // hider need no clearing either; the rest is cleared now unless the first call that
        // meets the region covers it (a background), as a frame's first call may.
        pixman_region32_t shown;
        pixman_region32_init(&shown);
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
        if (_pendingClear && !firstCallCovers(region)) {
            if (showing(0)) {
                clipFrameTo(&shown);
                ensureCleared(false);
            }
            _pendingClear = false;
        }
        size_t from = 0;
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
    closeOpenLayers();
    ensureCleared(false);
    Layer& after = _stack.front();
    after.clip = nullptr;
    after.mask = nullptr;
    pixman_image_set_clip_region32(after.image, nullptr);
}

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

void CairoRenderer::drawCollected() {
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
            for (size_t i = 0; i < n1 - tail; ++i) {
                const FrameItem& was = _lastItems[i];
                const FrameItem& now = _items[i];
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
        _pendingClear = false;  // nothing changed: the frame already shows this
    }
    pixman_region32_fini(&region);
    _lastItems.swap(_items);
    _items.clear();
    _haveLast = true;
    _lastClearPixel = _clearPixel;
    _lastBilinear = _bilinear;
}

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

void CairoRenderer::renderScene(Node* root) {
    beginFrame();
    if (root && _frame) {
        root->visit(*this, AffineTransform::IDENTITY, RenderState());
    }
    endFrame();
}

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

namespace {

// A rectangle of a texture in content units as texels (a double-resolution picture has two
// texels per unit).
Rect texelRect(const Texture2D& texture, const Rect& content) {
    const float k = texture.getContentScale();
    if (k == 1.f) {
        return content;
    }
    return Rect(content.origin.x * k, content.origin.y * k, content.size.width * k,
                content.size.height * k);
}

}  // namespace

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
    const Matrix box{
        stencilBounds.size.width, 0, 0, stencilBounds.size.height, stencilBounds.origin.x,
        stencilBounds.origin.y};
    return stencilBounds.size.width > 0 && stencilBounds.size.height > 0 &&
           unitBox(mul(box, parent.base), parent.width, parent.height, x0, y0, x1, y1);
}

bool CairoRenderer::partlyChanged(const FrameItem& before, const FrameItem& after,
                                  std::vector<PixelRect>& boxes) const {
    boxes.clear();
    if (after.kind != FrameItem::Kind::Quad || before.generation == after.generation) {
        return false;
    }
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
        const double v0 = 1 - (c.y1 + 1 - sy) / sh, v1 = 1 - (c.y0 - 1 - sy) / sh;
        const double ua = after.options.flipX ? 1 - u1 : u0;
        const double ub = after.options.flipX ? 1 - u0 : u1;
        const double va = after.options.flipY ? 1 - v1 : v0;
        const double vb = after.options.flipY ? 1 - v0 : v1;
        double xs[4], ys[4];
        applyTo(device, ua, va, xs[0], ys[0]);
        applyTo(device, ub, va, xs[1], ys[1]);
        applyTo(device, ua, vb, xs[2], ys[2]);
        applyTo(device, ub, vb, xs[3], ys[3]);
        const double x0 = std::floor(*std::min_element(xs, xs + 4)) - 1;
        const double x1 = std::ceil(*std::max_element(xs, xs + 4)) + 1;
        const double y0 = std::floor(*std::min_element(ys, ys + 4)) - 1;
        const double y1 = std::ceil(*std::max_element(ys, ys + 4)) + 1;
        if (!std::isfinite(x0 + x1 + y0 + y1)) {
            return false;
        }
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
    if (_stack.empty() || top().empty || color.a == 0 || !texture.getPixmanImage()) {
        return;
    }
    QuadPlan plan;
    if (!planQuad(texture, sourceInContent, dest, world, color, options, top(), plan)) {
        return;
    }
    // A view on the sub-rectangle: sampling past its edge sees transparency (or its own edge
    // pixels), never the neighbours in the sheet.
    Layer& layer = top();
    pixman_image_t* image = texture.getPixmanImage();
    const int texStride = pixman_image_get_stride(image) / 4;
    raster::Source src;
    src.pixels = pixman_image_get_data(image) + static_cast<size_t>(plan.sy) * texStride + plan.sx;
    src.stride = texStride;
    src.width = plan.sw;
    src.height = plan.sh;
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
        if (_bilinear && _keepResampled && drawResampled(texture, src, dst, plan)) {
            // drawn from the picture resampled for this placement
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

bool CairoRenderer::drawResampled(const Texture2D& texture, const raster::Source& source,
                                  const raster::Target& target, const QuadPlan& plan) {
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
    // Only the stretch of each row that holds anything (source over and adding leave the rest
    // as it is), its opaque middle stored where the paint allows.
    raster::Paint store = plan.paint;
    store.replace = !plan.paint.additive && plan.paint.a == 255;
    int y0 = box.y0, y1 = box.y1;
    if (target.clip) {
        y0 = std::max(y0, target.clip->top);
        y1 = std::min(y1, target.clip->top + target.clip->height);
    }
    for (int y = y0; y < y1; ++y) {
        const int row = y - box.y0;
        const int* span = &picture->spans[static_cast<size_t>(row) * 4];
        const auto draw = [&](int a, int b, const raster::Paint& how) {
            if (a < b) {
                raster::blit(target, box.x0 + a, y, from, a, row, b - a, 1, how);
            }
        };
        const raster::Paint& middle = store.replace ? store : paint;
        draw(span[0], span[1], paint);
        draw(span[1], span[2], middle);
        draw(span[2], span[3], paint);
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

namespace {

// Copies of a stamp land on the nearest 1/kStampSteps pixel.
constexpr int kStampSteps = 4;
// Pictures larger than this on screen are drawn copy by copy: their placements cost more to
// keep than to draw.
constexpr double kMaxStampSide = 256.0;
// Pictures whose placements are kept at once (a stroke alternates outline and brush).
constexpr size_t kStampSets = 4;
// A run is composited in parts of at most this many pixels, which bounds the buffer of a long or
// scattered run.
constexpr int64_t kMaxRunArea = 512 * 512;

int64_t floorDiv(int64_t v, int64_t d) {
    return v >= 0 ? v / d : -((d - 1 - v) / d);
}

}  // namespace

namespace {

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

}  // namespace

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

bool CairoRenderer::isWhiteMask(const Texture2D& texture, int sx, int sy, int sw, int sh) {
    const uint32_t generation = texture.getGeneration();
    for (const MaskCheck& m : _maskChecks) {
        if (m.generation == generation && m.sx == sx && m.sy == sy && m.sw == sw && m.sh == sh) {
            return m.white;
        }
    }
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
    if (_maskChecks.size() >= 32) {
        _maskChecks.erase(_maskChecks.begin());
    }
    _maskChecks.push_back({generation, sx, sy, sw, sh, white});
    return white;
}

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
    grid.base = mul(top().base, Matrix{1, 0, 0, 1, wantX - device.tx, wantY - device.ty});
    _stack.push_back(grid);
    drawTexture(texture, source, dest, world, Color4B(255, 255, 255, set.alpha), options);
    _stack.pop_back();

    out.stride = (set.width + 15) & ~15;
    out.coverage.assign(static_cast<size_t>(out.stride) * set.height, 0);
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

void CairoRenderer::compositeStamps(StampSet& set, const Stamp* stamps, int count, int x0, int y0,
                                    int x1, int y1, const Color4B& color) {
    const int w = x1 - x0;
    const int h = y1 - y0;
    if (count <= 0 || w <= 0 || h <= 0) {
        return;
    }
    Layer& layer = top();
    uint32_t* bits = pixman_image_get_data(layer.image);
    const int targetStride = pixman_image_get_stride(layer.image) / 4;
    if (count == 1) {
        // A stamp alone (a fast stroke's are far apart) is covered row by row from its own
        // coverage: the transmittance of an untouched row, attenuated once, as below.
        const Stamp& st = stamps[0];
        const StampPhase& ph = set.phases[st.phase];
        const int r0 = std::max(ph.firstRow, y0 - st.y);
        const int r1 = std::min(ph.lastRow, y1 - st.y);
        const int c0 = std::max(0, x0 - st.x);
        const int c1 = std::min(set.width, x1 - st.x);
        if (_stampTransmittance.size() < static_cast<size_t>(set.width)) {
            _stampTransmittance.resize(static_cast<size_t>(set.width));
        }
        uint16_t* t = _stampTransmittance.data();
        for (int r = r0; r < r1; ++r) {
            const uint16_t* c = ph.coverage.data() + static_cast<size_t>(r) * ph.stride;
            for (int k = c0; k < c1; ++k) {
                t[k] = static_cast<uint16_t>(65535 - ((65535u * c[k]) >> 16));
            }
            uint32_t* row = bits + static_cast<size_t>(st.y + r) * targetStride + st.x;
            raster::forEachRun(layer.clip, st.y + r, st.x + c0, st.x + c1, [&](int a, int b) {
                raster::coverOver(row + (a - st.x), t + (a - st.x), b - a, color.r, color.g,
                                  color.b);
            });
        }
        return;
    }
    // Whole grid rows may run past the run's box on the right: the stride leaves room for them.
    const int gridStride = (set.width + 15) & ~15;
    const int stride = ((w + 15) & ~15) + gridStride;
    const size_t cells = static_cast<size_t>(stride) * h;
    if (_stampTransmittance.size() < cells) {
        _stampTransmittance.resize(cells);
    }
    uint16_t* left = _stampTransmittance.data();
    std::fill(left, left + cells, uint16_t(0xffff));
    for (int i = 0; i < count; ++i) {
        const Stamp& st = stamps[i];
        const StampPhase& ph = set.phases[st.phase];
        const int r0 = std::max(ph.firstRow, y0 - st.y);
        const int r1 = std::min(ph.lastRow, y1 - st.y);
        const int c0 = std::max(0, x0 - st.x);
        const int c1 = std::min(set.width, x1 - st.x);
        if (r0 >= r1 || c0 >= c1) {
            continue;
        }
        // Uncut grids go in whole rows (their padding covers nothing), cut ones exactly.
        const int cols = (c0 == 0 && c1 == set.width) ? ph.stride : c1 - c0;
        raster::attenuate(left + static_cast<size_t>(st.y + r0 - y0) * stride + (st.x + c0 - x0),
                          stride, ph.coverage.data() + static_cast<size_t>(r0) * ph.stride + c0,
                          ph.stride, cols, r1 - r0);
    }
    for (int j = 0; j < h; ++j) {
        uint32_t* row = bits + static_cast<size_t>(y0 + j) * targetStride;
        const uint16_t* t = left + static_cast<size_t>(j) * stride - x0;
        raster::forEachRun(layer.clip, y0 + j, x0, x0 + w, [&](int a, int b) {
            raster::coverOver(row + a, t + a, b - a, color.r, color.g, color.b);
        });
    }
}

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
        PixelRect box{top().width, top().height, 0, 0};
        for (const Vec2& corner :
             {Vec2(ox0, oy0), Vec2(ox1, oy0), Vec2(ox0, oy1), Vec2(ox1, oy1)}) {
            AffineTransform moved = world;
            moved.tx += corner.x;
            moved.ty += corner.y;
            const PixelRect b = quadBox(source, dest, moved);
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
    const int sw = std::min(texW - sx, static_cast<int>(std::lround(texels.size.width)));
    const int sh = std::min(texH - sy, static_cast<int>(std::lround(texels.size.height)));
    if (sw <= 0 || sh <= 0 || dest.size.width == 0.f || dest.size.height == 0.f) {
        return;
    }
    const Matrix base = top().base;
    const int layerW = top().width;
    const int layerH = top().height;
    const Matrix quad{dest.size.width, 0, 0, dest.size.height, dest.origin.x, dest.origin.y};
    const Matrix device = mul(mul(quad, fromAffine(world)), base);
    const double minX = std::min({0.0, device.a, device.c, device.a + device.c});
    const double maxX = std::max({0.0, device.a, device.c, device.a + device.c});
    const double minY = std::min({0.0, device.b, device.d, device.b + device.d});
    const double maxY = std::max({0.0, device.b, device.d, device.b + device.d});
    const bool asRun = count > 1 && options.blend == BlendMode::Normal &&
                       maxX - minX <= kMaxStampSide && maxY - minY <= kMaxStampSide &&
                       isWhiteMask(texture, sx, sy, sw, sh);
    if (!asRun) {
        Renderer::drawTextureStamps(texture, source, dest, world, color, options, offsets, count);
        return;
    }

    StampSet* set = nullptr;
    for (StampSet& candidate : _stampSets) {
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
        const int pad = 2 + static_cast<int>(std::ceil(texel * 0.5));
        set->originX = pad - static_cast<int>(std::floor(minX));
        set->originY = pad - static_cast<int>(std::floor(minY));
        set->width = static_cast<int>(std::ceil(maxX) - std::floor(minX)) + 2 * pad + 1;
        set->height = static_cast<int>(std::ceil(maxY) - std::floor(minY)) + 2 * pad + 1;
    }
    set->lastUse = ++_stampClock;
    ensureCleared(false);

    // Each copy's grid corner in target pixels; the run is composited in parts whose box
    // stays small.
    _stamps.clear();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < count; ++i) {
        const double tx = device.tx + offsets[i].x * base.a + offsets[i].y * base.c;
        const double ty = device.ty + offsets[i].x * base.b + offsets[i].y * base.d;
        if (!(std::fabs(tx) < 1e7 && std::fabs(ty) < 1e7)) {
            continue;  // far off the target (or not a number)
        }
        const int64_t qx = std::llround(tx * kStampSteps);
        const int64_t qy = std::llround(ty * kStampSteps);
        const int64_t ix = floorDiv(qx, kStampSteps);
        const int64_t iy = floorDiv(qy, kStampSteps);
        Stamp st;
        st.x = static_cast<int>(ix) - set->originX;
        st.y = static_cast<int>(iy) - set->originY;
        st.phase =
            static_cast<int>((qx - ix * kStampSteps) + (qy - iy * kStampSteps) * kStampSteps);
        const int sx0 = std::max(0, st.x);
        const int sy0 = std::max(0, st.y);
        const int sx1 = std::min(layerW, st.x + set->width);
        const int sy1 = std::min(layerH, st.y + set->height);
        if (sx0 >= sx1 || sy0 >= sy1) {
            continue;
        }
        if (_stamps.empty()) {
            x0 = sx0;
            y0 = sy0;
            x1 = sx1;
            y1 = sy1;
        } else {
            const int ux0 = std::min(x0, sx0), uy0 = std::min(y0, sy0);
            const int ux1 = std::max(x1, sx1), uy1 = std::max(y1, sy1);
            if (int64_t(ux1 - ux0) * (uy1 - uy0) > kMaxRunArea) {
                compositeStamps(*set, _stamps.data(), static_cast<int>(_stamps.size()), x0, y0, x1,
                                y1, color);
                _stamps.clear();
                x0 = sx0;
                y0 = sy0;
                x1 = sx1;
                y1 = sy1;
            } else {
                x0 = ux0;
                y0 = uy0;
                x1 = ux1;
                y1 = uy1;
            }
        }
        if (!set->phases[st.phase].ready) {
            bakeStampPhase(*set, st.phase, texture, source, dest, world, options, device);
        }
        _stamps.push_back(st);
    }
    compositeStamps(*set, _stamps.data(), static_cast<int>(_stamps.size()), x0, y0, x1, y1, color);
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
        drawRecordedStencil();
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
    const int strideWords = (width * bytesPerPixel + 3) / 4;
    const size_t words = static_cast<size_t>(strideWords) * height;
    if (scratch->image && (scratch->width != width || scratch->height != height ||
                           pixman_image_get_format(scratch->image) != format)) {
        pixman_image_unref(scratch->image);
        scratch->image = nullptr;
    }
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
    if (scratch) {
        _freeScratch.push_back(scratch);
    }
}

void CairoRenderer::beginClip(const Rect& stencilBounds, bool inverted) {
    if (collecting()) {
        FrameItem item;
        item.kind = FrameItem::Kind::ClipBegin;
        item.dest = stencilBounds;
        item.inverted = inverted;
        item.box = inverted ? PixelRect{0, 0, top().width, top().height}
                            : quadBox(Rect(), stencilBounds, AffineTransform::IDENTITY);
        _openGroups.push_back(static_cast<int>(_items.size()));
        _items.push_back(std::move(item));
        return;
    }
    if (!_stack.empty() && top().recording) {
        drawRecordedStencil();
    }
    if (_stack.empty()) {
        return;
    }
    const Layer parent = top();
    Layer layer;
    layer.kind = LayerKind::ClipContent;
    layer.inverted = inverted;
    layer.empty = true;
    int x0, y0, x1, y1;
    const bool visible = stencilPixels(parent, stencilBounds, inverted, x0, y0, x1, y1);
    if (visible) {
        layer.empty = false;
        layer.scratch = takeScratch(x1 - x0, y1 - y0, PIXMAN_a8r8g8b8);
        layer.image = layer.scratch->image;
        layer.width = x1 - x0;
        layer.height = y1 - y0;
        layer.offsetX = x0;
        layer.offsetY = y0;
        layer.base = mul(parent.base, Matrix{1, 0, 0, 1, double(-x0), double(-y0)});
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
            _items[static_cast<size_t>(start)].end = static_cast<int>(_items.size());
            _items.push_back(std::move(item));
        }
        return;
    }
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
        for (int a = 0; a < 256; ++a) {
            const bool inside = alphaThreshold >= 1.f ? a > 0 : a / 255.f > alphaThreshold;
            keep[a] = (inside != content.inverted) ? 255 : 0;
        }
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
        pixman_image_composite32(PIXMAN_OP_OVER, content.image, mask->image, top().image, 0, 0, 0,
                                 0, content.offsetX, content.offsetY, content.width,
                                 content.height);
        giveBackScratch(mask);
    }
    giveBackScratch(stencil.scratch);
    giveBackScratch(content.scratch);
}

void CairoRenderer::pushTarget(Texture2D& target) {
    if (!_stack.empty() && top().recording) {
        drawRecordedStencil();
    }
    Layer layer;
    layer.kind = LayerKind::Target;
    layer.image = target.getPixmanImage();
    layer.width = target.getPixelsWide();
    layer.height = target.getPixelsHigh();
    layer.base = {1, 0, 0, -1, 0, double(layer.height)};
    layer.texture = &target;
    layer.empty = layer.image == nullptr;
    // The target's drawing is collected too: drawn the same way over a clear as last time, it
    // would come out as it is, so it is left alone (a grid's capture of still children).
    layer.collect = !layer.empty;
    if (layer.collect) {
        auto saved = std::make_unique<Collection>();
        saved->items.swap(_items);
        saved->openGroups.swap(_openGroups);
        _savedCollections.push_back(std::move(saved));
    }
    target.retain();
    _stack.push_back(layer);
}

void CairoRenderer::popTarget() {
    if (_stack.empty() || top().kind != LayerKind::Target) {
        logWarning("CairoRenderer: popTarget without pushTarget");
        return;
    }
    Texture2D* texture = top().texture;
    bool changed = true;
    static uint64_t targetClock = 0;
    if (top().collect) {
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
        changed = !(memory && memory->generation == texture->getGeneration() && !items.empty() &&
                    items.front().kind == FrameItem::Kind::Clear && memory->items == items);
        if (changed) {
            const size_t depth = _stack.size();
            for (const FrameItem& item : items) {
                replay(item);
            }
            while (_stack.size() > depth) {  // groups the drawing left open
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
                if (b.x0 < b.x1 && b.y0 < b.y1 && item.paints()) {
                    boxes.push_back({b.x0, b.y0, b.x1, b.y1});
                }
            }
            if (whole) {
                texture->markChanged();
            } else {
                texture->markChanged(boxes.data(), static_cast<int>(boxes.size()));
            }
            if (opaque) {
                texture->markOpaque();
            }
        }
        memory->generation = texture->getGeneration();
        texture->release();
        return;
    }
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
    if (top().kind == LayerKind::Frame) {
        _pendingClear = false;
    }
    top().opaque = color.a == 255;
    fillRect(0, 0, top().width, top().height, premultipliedPixel(color));
}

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

void CairoRenderer::drawRecordedStencil() {
    Layer& layer = top();
    layer.recording = false;
    layer.scratch = takeScratch(layer.width, layer.height, PIXMAN_a8r8g8b8);
    layer.image = layer.scratch->image;
    std::vector<StencilDraw> draws;
    draws.swap(_stencilDraws);
    for (const StencilDraw& d : draws) {
        drawTexture(*d.texture, d.source, d.dest, d.world, d.color, d.options);
    }
}

bool CairoRenderer::beginMask(const Rect& stencilBounds, bool inverted) {
    if (collecting()) {
        // A mask inside a mask's stencil takes the two-pass way, as it will when drawn.
        for (int g : _openGroups) {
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
    const Layer parent = top();
    Layer layer;
    layer.kind = LayerKind::MaskStencil;
    layer.inverted = inverted;
    layer.empty = true;
    int x0, y0, x1, y1;
    const bool visible = stencilPixels(parent, stencilBounds, inverted, x0, y0, x1, y1);
    if (visible) {
        layer.empty = false;
        layer.recording = true;
        layer.width = x1 - x0;
        layer.height = y1 - y0;
        layer.offsetX = x0;
        layer.offsetY = y0;
        layer.base = mul(parent.base, Matrix{1, 0, 0, 1, double(-x0), double(-y0)});
    }
    _stencilDraws.clear();
    _stack.push_back(layer);
    return true;
}

void CairoRenderer::beginMaskedContent(float alphaThreshold) {
    if (collecting()) {
        if (!_openGroups.empty() && _openGroups.back() < 0) {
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
    layer.kind = LayerKind::MaskedContent;
    layer.texture = nullptr;
    layer.scratch = nullptr;
    layer.recording = false;
    if (stencil.empty) {
        layer.empty = true;
        _stack.push_back(layer);
        return;
    }
    const auto sameBox = [&](const ClipMask& m) {
        return m.offsetX == stencil.offsetX && m.offsetY == stencil.offsetY &&
               m.width == stencil.width && m.height == stencil.height &&
               m.inverted == stencil.inverted && m.threshold == alphaThreshold &&
               m.base.a == stencil.base.a && m.base.b == stencil.base.b &&
               m.base.c == stencil.base.c && m.base.d == stencil.base.d &&
               m.base.tx == stencil.base.tx && m.base.ty == stencil.base.ty;
    };
    ClipMask* mask = nullptr;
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
            if (_clipMasks.size() < 4) {
                _clipMasks.push_back(std::make_unique<ClipMask>());
                mask = _clipMasks.back().get();
            } else {
                mask = std::min_element(
                           _clipMasks.begin(), _clipMasks.end(),
                           [](const auto& l, const auto& r) { return l->lastUse < r->lastUse; })
                           ->get();
            }
            mask->key = _stencilDraws;
            _stack.push_back(stencil);
            drawRecordedStencil();
            stencil = top();
            _stack.pop_back();
        } else {
            if (!_freshMask) {
                _freshMask = std::make_unique<ClipMask>();
            }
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
                if (from < x) {
                    mask->runs.push_back(stencil.offsetX + from);
                    mask->runs.push_back(stencil.offsetX + x);
                    boxes.push_back({stencil.offsetX + from, stencil.offsetY + y,
                                     stencil.offsetX + x, stencil.offsetY + y + 1});
                }
            }
            mask->rowStart[static_cast<size_t>(y) + 1] = static_cast<int>(mask->runs.size());
        }
        mask->clip = {stencil.offsetY, stencil.height, mask->rowStart.data(), mask->runs.data()};
        pixman_region32_fini(&mask->region);
        pixman_region32_init_rects(&mask->region, boxes.data(), static_cast<int>(boxes.size()));
        giveBackScratch(stencil.scratch);
    }
    _stencilDraws.clear();
    mask->lastUse = ++_maskClock;
    if (layer.clip && layer.mask) {
        // Inside an outer clip (another mask, or the frame's changed part): its runs cut too.
        if (_nestedMasks.size() <= _nestedDepth) {
            _nestedMasks.push_back(std::make_unique<ClipMask>());
        }
        ClipMask& cut = *_nestedMasks[_nestedDepth++];
        const raster::Clip* outer = layer.clip;
        cut.rowStart.assign(static_cast<size_t>(mask->clip.height) + 1, 0);
        cut.runs.clear();
        for (int row = 0; row < mask->clip.height; ++row) {
            const int y = mask->clip.top + row;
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
        pixman_region32_intersect(&cut.region, &mask->region, &layer.mask->region);
        mask = &cut;
        layer.nested = true;
    } else {
        layer.nested = false;
    }
    layer.clip = &mask->clip;
    layer.mask = mask;
    pixman_image_set_clip_region32(layer.image, &mask->region);
    _stack.push_back(layer);
}

void CairoRenderer::endMask() {
    if (collecting()) {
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
    if (!layer.empty) {
        // Back to the clip of the layer beneath, if it has one.
        ClipMask* outer = top().image == layer.image ? top().mask : nullptr;
        pixman_image_set_clip_region32(layer.image, outer ? &outer->region : nullptr);
    }
    if (layer.nested) {
        --_nestedDepth;
    }
}

}  // namespace eng
