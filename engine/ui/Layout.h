#pragma once
// ui::Layout: the panel of a layout file. A rectangle that groups children, may fill itself
// with a colour and/or a background picture, may clip its children to its rectangle, and,
// when touch-enabled, catches touches that begin inside it so they never reach what lies
// beneath.

#include "engine/ui/Widget.h"

#include <string>

namespace eng {
namespace ui {

class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID };

    // An empty panel of size 0 x 0, anchored at its bottom-left corner.
    static Layout* create();
    bool init() override;

    // Whether the colour fill is drawn.
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    // Colour of the fill (switches the fill on).
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _bgColor; }
    // Opacity of the fill, 0-255.
    void setBackGroundColorOpacity(uint8_t opacity) { _bgOpacity = opacity; }
    uint8_t getBackGroundColorOpacity() const { return _bgOpacity; }
    // Background picture stretched over the rectangle; "" removes it.
    void setBackGroundImage(const std::string& picture);
    // Draws the background picture as a 9-slice box (set before or after the picture).
    void setBackGroundImageScale9Enabled(bool enabled);
    // Stretchable middle of the background picture, in its pixels.
    void setBackGroundImageCapInsets(const Rect& insets);
    // The background picture node, or null.
    Node* getBackGroundImageRenderer() const { return _bgImage; }

    // Children are cut off at the rectangle; touches outside it never reach them.
    void setClippingEnabled(bool enabled) { _clipping = enabled; }
    bool isClippingEnabled() const override { return _clipping; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform,
               const RenderState& parentState) override;
    void draw(Renderer& renderer, const AffineTransform& transform,
              const RenderState& state) override;

protected:
    Layout() = default;
    void onSizeChanged() override;
    void setFlippedX(bool flipped) override;
    void setFlippedY(bool flipped) override;
    void rebuildBackGroundImage();

    BackGroundColorType _colorType = BackGroundColorType::NONE;
    Color3B _bgColor = Color3B::WHITE;
    uint8_t _bgOpacity = 255;
    std::string _bgImageName;
    bool _bgScale9 = false;
    Rect _bgCapInsets;
    Node* _bgImage = nullptr;
    bool _clipping = false;
};

}  // namespace ui
}  // namespace eng
