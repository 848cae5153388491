/*
 * Fills a layer's content rectangle with one colour. Each create() ends in the three-argument
 * initWithColor(), which stores colour, opacity and size on the node. draw() takes its colour and
 * opacity from the render state passed in, so nothing is cached here.
 */
#include "engine/render/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/core/Renderer.h"

namespace eng {

LayerColor* LayerColor::create() {
    return createWith(new LayerColor(), &LayerColor::init);
}

LayerColor* LayerColor::create(const Color4B& color) {
    return createWith(new LayerColor(), [&](LayerColor* l) { return l->initWithColor(color); });
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createWith(new LayerColor(),
                      [&](LayerColor* l) { return l->initWithColor(color, width, height); });
}

bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size size = Director::getInstance()->getVisibleSize();
    return initWithColor(color, size.width, size.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) {
    setContentSize(Size(width, getContentSize().height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(getContentSize().width, height));
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform,
                      const RenderState& state) {
    // Opacity 0.5 gives 127.5 + 0.5 = 128. Values of 1 or more are held at 255 so the cast to a
    // byte cannot overflow, and anything that would round to 0, negatives included, returns before
    // it.
    const float opacity = state.opacity >= 1.f ? 255.f : state.opacity * 255.f + 0.5f;
    if (opacity < 1.f) {
        return;
    }
    renderer.drawSolidRect(Rect(Vec2::ZERO, getContentSize()), transform,
                           Color4B(state.color, static_cast<uint8_t>(opacity)));
}

}  // namespace eng
