#pragma once
// SpriteFrame: a picture inside a texture — a rectangle of its pixels (top-left origin), plus
// the size the picture had before its transparent border was trimmed and where the kept part
// sits in it.

#include <string>

#include "engine/core/Rect.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/render/Texture2D.h"

namespace eng {

class SpriteFrame : public Ref {
public:
    // A frame of `rect` (texture pixels) with no trimming; null when texture is null.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // A trimmed frame: `offset` moves the kept rectangle from the centre of `originalSize`.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, const Vec2& offset,
                                          const Size& originalSize);
    // A frame of a whole picture file; null when it cannot be loaded.
    static SpriteFrame* create(const std::string& file, const Rect& rect);

    // The texture holding the pixels.
    Texture2D* getTexture() const { return _texture.get(); }
    // The kept pixels, in texture pixels from the top-left corner.
    const Rect& getRect() const { return _rect; }
    // Offset of the kept rectangle's centre from the untrimmed picture's centre (y up).
    const Vec2& getOffset() const { return _offset; }
    // Size of the picture before trimming (the sprite's content size).
    const Size& getOriginalSize() const { return _originalSize; }

private:
    RefPtr<Texture2D> _texture;
    Rect _rect;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace eng
