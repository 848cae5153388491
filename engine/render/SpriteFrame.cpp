/*
 * Creates autoreleased frames that hold a reference to their texture; the factories all end in the
 * four-argument createWithTexture(), whose null check covers failed loads.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/render/TextureCache.h"

namespace eng {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    // An original size equal to the rectangle and a zero offset mean that nothing was trimmed.
    return createWithTexture(texture, rect, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect,
                                            const Vec2& offset, const Size& originalSize) {
    if (!texture) {
        return nullptr;
    }
    auto* frame = new SpriteFrame();
    frame->_texture = texture;
    frame->_rect = rect;
    frame->_offset = offset;
    frame->_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance()->addImage(file), rect);
}

}  // namespace eng
