#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"

namespace eng {

namespace {

// Open targets of the off-screen renderer, innermost last.
std::vector<const RenderTexture*> s_openTargets;
// Larger pictures than this many pixels a side are refused: a bad size or density would
// otherwise allocate gigabytes.
const float kMaxPixelSide = 16384.f;

// Units to pixels of the innermost open target.
AffineTransform innermostUnits() {
    return s_openTargets.empty() ? AffineTransform::IDENTITY
                                 : s_openTargets.back()->getUnitsToPixels();
}

// Built on first use and never deleted, so its target stack is shared by every caller in the
// program.
CairoRenderer& offscreen() {
    static CairoRenderer* renderer = new CairoRenderer();  // lives as long as the program
    return *renderer;
}

// Clamps to 0..1 before scaling, since a larger value would wrap in 8 bits; 0.5 gives 127.5, which
// rounds to 128.
uint8_t unit(float v) {
    v = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
    return static_cast<uint8_t>(std::lround(v * 255.f));
}

const char* const kBackground = "event_come_to_background";
const char* const kForeground = "event_come_to_foreground";

}  // namespace

Renderer& RenderTexture::getOffscreenRenderer() {
    return offscreen();
}

RenderTexture* RenderTexture::create(int width, int height) {
    return createWith(new RenderTexture(), &RenderTexture::initWithWidthAndHeight, width, height);
}

RenderTexture* RenderTexture::create(const Size& size, float density) {
    return createWith(new RenderTexture(),
                      [&](RenderTexture* target) { return target->initWithSize(size, density); });
}

RenderTexture::~RenderTexture() {
    if (_drawing) {
        end();
    }
    NotificationCenter::getInstance()->removeAllObservers(this);
    // The renderer's record of the last drawing into the picture holds the pictures it drew
    // (a canvas's stroke layers, a photo's whole screen): they go with it.
    if (_texture) {
        CairoRenderer::forgetTarget(*_texture);
    }
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (!Node::init()) {
        return false;
    }
    if (width <= 0 || height <= 0) {
        logWarning("RenderTexture: size %dx%d is not drawable", width, height);
        return false;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithSize(width, height)) {
        texture->release();
        logWarning("RenderTexture: cannot allocate %dx%d pixels", width, height);
        return false;
    }
    _texture = texture;
    texture->release();
    texture->setContentScale(_density);
    _sprite = Sprite::createWithTexture(texture);
    // Software pictures survive going to the background; listening keeps the usual contract
    // (callers may withdraw these observers, as they would for a GPU target).
    NotificationCenter::getInstance()->addObserver(
        this, [](Ref*) {}, kBackground);
    NotificationCenter::getInstance()->addObserver(
        this, [](Ref*) {}, kForeground);
    return true;
}

bool RenderTexture::initWithSize(const Size& size, float density) {
    const float w = std::round(size.width * density);
    const float h = std::round(size.height * density);
    if (!(density > 0.f) || !(w >= 1.f && h >= 1.f && w <= kMaxPixelSide && h <= kMaxPixelSide)) {
        logWarning("RenderTexture: %g x %g units at %g pixels each is not drawable", size.width,
                   size.height, density);
        return false;
    }
    _density = density;
    return initWithWidthAndHeight(static_cast<int>(w), static_cast<int>(h));
}

void RenderTexture::begin() {
    if (_drawing) {
        logWarning("RenderTexture: begin() while already drawing into the same target");
        return;
    }
    _drawing = true;
    s_openTargets.push_back(this);
    retain();  // an open target must outlive its end()
    offscreen().pushTarget(*_texture);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (_drawing) {
        clear(r, g, b, a);
    }
}

void RenderTexture::end() {
    if (!_drawing) {
        logWarning("RenderTexture: end() without begin()");
        return;
    }
    _drawing = false;
    s_openTargets.erase(std::find(s_openTargets.begin(), s_openTargets.end(), this));
    offscreen().popTarget();
    release();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    _texture->clear(Color4B(unit(r), unit(g), unit(b), unit(a)));
}

void RenderTexture::drawNode(Node* node) {
    if (!node) {
        return;
    }
    if (s_openTargets.empty()) {
        begin();
        node->visit(offscreen(), getUnitsToPixels(), RenderState());
        end();
        return;
    }
    node->visit(offscreen(), innermostUnits(), RenderState());
}

void RenderTexture::drawStamps(Sprite* brush, const std::vector<Vec2>& points) {
    if (!brush || points.empty() || !brush->isVisible()) {
        return;
    }
    // The brush's own place is taken out of its transform; each point puts it back.
    AffineTransform transform = brush->getNodeToParentTransform();
    transform.tx -= brush->getPositionX();
    transform.ty -= brush->getPositionY();
    RenderState state;
    state.opacity = brush->getOpacity() / 255.f;
    state.color = brush->getColor();
    const bool own = s_openTargets.empty();
    if (own) {
        begin();
    }
    const float density = s_openTargets.back()->getDensity();
    if (density == 1.f) {
        brush->drawStamps(offscreen(), transform, state, points.data(),
                          static_cast<int>(points.size()));
    } else {
        // The copies are placed in the target's pixels.
        transform = transform.concat(AffineTransform::makeScale(density, density));
        thread_local std::vector<Vec2> pixels;
        pixels.resize(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            pixels[i] = points[i] * density;
        }
        brush->drawStamps(offscreen(), transform, state, pixels.data(),
                          static_cast<int>(pixels.size()));
    }
    if (own) {
        end();
    }
}

// The caller owns the returned image and must release it. Passing true keeps the texture's row
// order; false reverses it.
Image* RenderTexture::newImage(bool flipImage) const {
    Image* image = _texture->newImage();
    if (!flipImage) {
        image->flipRows();
    }
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGB) const {
    std::string path = fileName;
    // Only a name starting with a slash is used as it stands; others go under the writable path.
    if (path.empty() || path[0] != '/') {
        path = FileUtils::getInstance()->getWritablePath() + fileName;
    }
    Image* image = newImage(true);
    const bool ok = image->saveToFile(path, isRGB);
    image->release();
    return ok;
}

void RenderTexture::draw(Renderer& renderer, const AffineTransform& transform,
                         const RenderState& state) {
    if (_drawing) {
        return;  // a picture cannot be drawn into itself
    }
    if (_sprite) {
        _sprite->visit(renderer, transform, state);
    }
}

}  // namespace eng
