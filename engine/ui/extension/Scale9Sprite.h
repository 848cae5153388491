#pragma once
// extension::Scale9Sprite: a picture cut into a 3 x 3 grid by its cap insets and stretched to
// any size: the corners keep their size, the edges stretch along one axis and the middle
// along both. Used for boxes and buttons that must fit their content.
//
// Cap insets are the stretchable middle rectangle in the picture's pixels (top-left origin);
// a zero rectangle means the middle third in each direction. A size smaller than the two
// corners together shrinks the corners proportionally.

#include "engine/core/Core.h"

#include <string>

namespace eng {

class Sprite;
class SpriteFrame;
class Texture2D;

namespace extension {

class Scale9Sprite : public Node {
public:
    // From a picture file; null (logged) when it cannot be loaded.
    static Scale9Sprite* create(const std::string& file, const Rect& capInsets = Rect::ZERO);
    // From a loaded sprite frame; null (logged) when the name is unknown.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name,
                                                   const Rect& capInsets = Rect::ZERO);
    // From what a sprite shows; null when the sprite has no picture.
    static Scale9Sprite* createWithSprite(Sprite* sprite, const Rect& capInsets = Rect::ZERO);
    bool init() override;

    // The drawn size (same as setContentSize).
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return getContentSize(); }
    void setCapInsets(const Rect& insets) { _capInsets = insets; }
    const Rect& getCapInsets() const { return _capInsets; }
    // The picture's own size.
    const Size& getOriginalSize() const { return _originalSize; }
    // Mirrors the whole box.
    void setFlippedX(bool flipped) { _flipX = flipped; }
    void setFlippedY(bool flipped) { _flipY = flipped; }
    bool isFlippedX() const { return _flipX; }
    bool isFlippedY() const { return _flipY; }

    // Where slice (column, row) is drawn, in node space (row 0 is the top row). Exposed so
    // the slicing can be checked without pixels.
    Rect getSliceDestination(int column, int row) const;
    // Which pixels of the texture slice (column, row) takes (top-left origin).
    Rect getSliceSource(int column, int row) const;

    void draw(Renderer& renderer, const AffineTransform& transform,
              const RenderState& state) override;

protected:
    Scale9Sprite() = default;
    bool initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets);
    // Pixel widths of the three columns and heights of the three rows of the picture.
    void sourceSpans(float cols[3], float rows[3]) const;
    void destSpans(float cols[3], float rows[3]) const;

    RefPtr<Texture2D> _texture;
    Rect _rect;  // the picture inside the texture
    Size _originalSize;
    Rect _capInsets;
    bool _flipX = false;
    bool _flipY = false;
};

}  // namespace extension
}  // namespace eng
