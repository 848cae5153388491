/*
 * Draws a panel's colour fill and background picture and clips what is drawn to its rectangle.
 * Setters that affect the picture replace its node through rebuildBackGroundImage, which then
 * places, sizes and flips the new one; the fill has no node and is painted on each draw.
 */
#include "engine/ui/Layout.h"

#include "engine/render/Label.h"
#include "engine/core/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PictureLoader.h"

namespace eng {
namespace ui {

Layout* Layout::create() {
    return createWith(new Layout(), &Layout::init);
}

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    setAnchorPoint(Vec2::ZERO);
    return true;
}

void Layout::setBackGroundColorType(BackGroundColorType type) {
    _colorType = type;
}

void Layout::setBackGroundColor(const Color3B& color) {
    _bgColor = color;
    _colorType = BackGroundColorType::SOLID;
}

void Layout::setBackGroundImage(const std::string& picture) {
    _bgImageName = picture;
    rebuildBackGroundImage();
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (_bgScale9 == enabled) {
        return;
    }
    _bgScale9 = enabled;
    rebuildBackGroundImage();
}

void Layout::setBackGroundImageCapInsets(const Rect& insets) {
    _bgCapInsets = insets;
    // Insets matter only to a 9-slice picture. Otherwise they are just stored, and switching
    // 9-slice on rebuilds with them.
    if (_bgScale9) {
        rebuildBackGroundImage();
    }
}

void Layout::rebuildBackGroundImage() {
    removeOwnPart(_bgImage);
    // Cleared at once, so that the early return below leaves null rather than a removed node.
    _bgImage = nullptr;
    if (_bgImageName.empty()) {
        return;
    }
    _bgImage = PictureLoader::createPicture(_bgImageName, _bgScale9, _bgCapInsets);
    if (!_bgImage) {
        return;
    }
    _bgImage->setAnchorPoint(Vec2(0.5f, 0.5f));
    addOwnPart(_bgImage, kRendererZ);
    // The panel's size has not changed, but the new node still needs its place and size.
    onSizeChanged();
    PictureLoader::setFlipped(_bgImage, _flippedX, _flippedY);
}

void Layout::onSizeChanged() {
    const Size& size = getContentSize();
    if (_bgImage) {
        _bgImage->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        // A new panel is 0 x 0, so fitting waits for a real size.
        if (size.width > 0.f && size.height > 0.f) {
            PictureLoader::fitPicture(_bgImage, size);
        }
    }
}

void Layout::setFlippedX(bool flipped) {
    Widget::setFlippedX(flipped);
    PictureLoader::setFlipped(_bgImage, _flippedX, _flippedY);
}

void Layout::setFlippedY(bool flipped) {
    Widget::setFlippedY(flipped);
    PictureLoader::setFlipped(_bgImage, _flippedX, _flippedY);
}

void Layout::draw(Renderer& renderer, const AffineTransform& transform, const RenderState& state) {
    if (_colorType != BackGroundColorType::SOLID) {
        return;
    }
    Color3B tint = _bgColor.modulate(state.color);
    float alpha = state.opacity * (_bgOpacity / 255.f);
    // Adding 0.5 rounds to nearest: an alpha of 0.5 gives 127.5, drawn as 128.
    renderer.drawSolidRect(Rect(0.f, 0.f, getContentSize().width, getContentSize().height),
                           transform, Color4B(tint, static_cast<uint8_t>(alpha * 255.f + 0.5f)));
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform,
                   const RenderState& parentState) {
    if (!_clipping || !isVisible()) {
        Widget::visit(renderer, parentTransform, parentState);
        return;
    }
    // Needed for the clip only. Widget::visit below still gets the parent's transform, as passing
    // this one would apply the panel's own twice.
    AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    Rect box(0.f, 0.f, getContentSize().width, getContentSize().height);
    renderer.beginClip(world.apply(box), false);
    Widget::visit(renderer, parentTransform, parentState);
    // The stencil shape is drawn after the contents and before endClip, using the full transform
    // so that it turns with the panel.
    renderer.beginStencil();
    renderer.drawSolidRect(box, world, Color4B::WHITE);
    renderer.endClip(1.f);
}

}  // namespace ui
}  // namespace eng
