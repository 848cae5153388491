/*
 * Builds sprites from files, textures and sprite frames, and turns their state into renderer
 * requests. The factories that make a sprite go through make(), and the file and name variants
 * first fetch a texture or frame from its cache. What is shown rests on four values that must
 * agree: the texture, the rectangle in it, the offset of that rectangle in the content box, and
 * the content size. The setters keep them in step, and draw() and drawStamps() only read them.
 */
#include "engine/render/Sprite.h"

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace eng {

namespace {

template <typename Init>
Sprite* make(Sprite* sprite, Init init) {
    // init() runs first and the given step only if it succeeded, so the picture is set on a node
    // that is already initialised.
    return createWith(sprite, [&](Sprite* s) { return s->init() && init(s); });
}

}  // namespace

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Sprite* Sprite::create() {
    return make(new Sprite(), [](Sprite*) { return true; });
}

Sprite* Sprite::create(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        return nullptr;
    }
    return createWithTexture(texture);
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        return nullptr;
    }
    return createWithTexture(texture, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) {
        return nullptr;
    }
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) {
        return nullptr;
    }
    return make(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return nullptr;
    }
    return make(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    // An unknown name comes back from the cache as null, which createWithSpriteFrame() passes on
    // as a null sprite.
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    _texture = texture;
    // A plain rectangle fills its content box, so an offset left from a trimmed frame has to go.
    // setTextureRect() leaves the offset alone, which is why it is reset here.
    _frameOffset = Vec2::ZERO;
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    _texture = texture;
    _frameOffset = Vec2::ZERO;
    // Without a texture the content size drops to zero as well.
    setTextureRect(texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO);
}

void Sprite::setTexture(const std::string& file) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (texture) {
        setTexture(texture);
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    _rect = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        return;
    }
    _texture = frame->getTexture();
    _rect = frame->getRect();
    const Size& original = frame->getOriginalSize();
    // The lower-left corner of the kept rectangle in the content box: half the trimmed space,
    // moved by the frame's centre offset. For an original of 100×80, a kept part of 60×40 and an
    // offset of (5, -10), this gives (20 + 5, 20 - 10) = (25, 10).
    _frameOffset = Vec2((original.width - _rect.size.width) * 0.5f + frame->getOffset().x,
                        (original.height - _rect.size.height) * 0.5f + frame->getOffset().y);
    setContentSize(original);
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

SpriteFrame* Sprite::getSpriteFrame() const {
    const Size& size = getContentSize();
    // Undoes the sum in setSpriteFrame(): (25, 10) less half the trimmed space (20, 20) gives back
    // (5, -10). This holds while the content size is still the one the picture setters gave.
    const Vec2 offset(_frameOffset.x - (size.width - _rect.size.width) * 0.5f,
                      _frameOffset.y - (size.height - _rect.size.height) * 0.5f);
    return SpriteFrame::createWithTexture(_texture.get(), _rect, offset, size);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Offset and original size are not compared, so two frames that differ only in trimming count
    // as the same.
    return frame && frame->getTexture() == _texture.get() && frame->getRect().equals(_rect);
}

namespace {

Color4B paintOf(const RenderState& state) {
    // Rounds to the nearest level: 0.5 becomes 127.5 + 0.5 = 128. Opacity above 1 is capped
    // because the product would not fit in a byte; both callers have already returned for 0 and
    // below.
    const float opacity = state.opacity >= 1.f ? 255.f : state.opacity * 255.f + 0.5f;
    return Color4B(state.color, static_cast<uint8_t>(opacity));
}

}  // namespace

void Sprite::draw(Renderer& renderer, const AffineTransform& transform, const RenderState& state) {
    if (!_texture || state.opacity <= 0.f) {
        return;
    }
    QuadOptions options;
    options.flipX = _flipX;
    options.flipY = _flipY;
    options.blend = _blend;
    // The target is the kept rectangle at its offset, not the whole content box, so a trimmed
    // frame lands where it sat in the untrimmed picture.
    renderer.drawTexture(*_texture, _rect, Rect(_frameOffset, _rect.size), transform,
                         paintOf(state), options);
}

void Sprite::drawStamps(Renderer& renderer, const AffineTransform& transform,
                        const RenderState& state, const Vec2* offsets, int count) {
    // `offsets` must hold at least `count` entries; a null array or a count of zero or less draws
    // nothing.
    if (!_texture || state.opacity <= 0.f || count <= 0 || !offsets) {
        return;
    }
    QuadOptions options;
    options.flipX = _flipX;
    options.flipY = _flipY;
    options.blend = _blend;
    renderer.drawTextureStamps(*_texture, _rect, Rect(_frameOffset, _rect.size), transform,
                               paintOf(state), options, offsets, count);
}

}  // namespace eng
