/*
 * Draws one picture as nine separately scaled pieces. A sprite supplies only the texture and the
 * rectangle it shows; the sprite itself is not kept. On every draw sourceSpans() cuts the picture
 * into columns and rows, destSpans() fits those to the current content size, and the two slice
 * getters turn the spans into rectangles. Nothing is cached, so a new size, new insets or a flip
 * takes effect at the next draw.
 */
#include "engine/ui/extension/Scale9Sprite.h"

#include "engine/render/Label.h"
#include "engine/core/Renderer.h"
#include "engine/render/Sprite.h"

#include <algorithm>

namespace eng {
namespace extension {

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    Sprite* sprite = Sprite::create(file);
    return sprite ? createWithSprite(sprite, capInsets) : nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name,
                                                      const Rect& capInsets) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    return sprite ? createWithSprite(sprite, capInsets) : nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSprite(Sprite* sprite, const Rect& capInsets) {
    if (!sprite || !sprite->getTexture()) {
        return nullptr;
    }
    return createWith(new Scale9Sprite(), &Scale9Sprite::initWithTexture, sprite->getTexture(),
                      sprite->getTextureRect(), capInsets);
}

bool Scale9Sprite::init() {
    if (!Node::init()) {
        return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    if (!init()) {
        return false;
    }
    _texture = texture;
    _rect = rect;
    _originalSize = rect.size;
    // Insets are stored unchecked; sourceSpans() limits them to the picture each time they are
    // used.
    _capInsets = capInsets;
    setContentSize(_originalSize);
    return true;
}

void Scale9Sprite::sourceSpans(float cols[3], float rows[3]) const {
    float w = _originalSize.width, h = _originalSize.height;
    Rect in = _capInsets;
    // One empty side is enough to drop the given insets and use thirds on both axes.
    if (in.size.width <= 0.f || in.size.height <= 0.f) {
        in = Rect(w / 3.f, h / 3.f, w / 3.f, h / 3.f);
    }
    float left = std::clamp(in.origin.x, 0.f, w);
    // The middle gets at most what the left part leaves, so no span is negative and the three add
    // up to the picture. In a 60 wide picture, x = 20 and width 30 give 20, 30, 10; x = 50 and
    // width 30 give 50, 10, 0.
    float middle = std::clamp(in.size.width, 0.f, w - left);
    cols[0] = left;
    cols[1] = middle;
    cols[2] = w - left - middle;
    float top = std::clamp(in.origin.y, 0.f, h);
    float centre = std::clamp(in.size.height, 0.f, h - top);
    rows[0] = top;
    rows[1] = centre;
    rows[2] = h - top - centre;
}

void Scale9Sprite::destSpans(float cols[3], float rows[3]) const {
    float src[3], srcRows[3];
    sourceSpans(src, srcRows);
    auto spread = [](const float s[3], float total, float out[3]) {
        float ends = s[0] + s[2];
        // With source columns 20, 30, 10 the ends need 30. A total of 100 gives 20, 70, 10; a
        // total of 15 halves the ends to 10 and 5 and leaves no middle.
        if (total >= ends) {
            out[0] = s[0];
            out[2] = s[2];
            out[1] = total - ends;
        } else {
            float k = ends > 0.f ? total / ends : 0.f;
            out[0] = s[0] * k;
            out[2] = s[2] * k;
            out[1] = 0.f;
        }
    };
    spread(src, getContentSize().width, cols);
    spread(srcRows, getContentSize().height, rows);
}

// Adds up the spans before the slice, starting from the picture's corner inside its texture.
// Column and row must be 0 to 2, as they index the span arrays.
Rect Scale9Sprite::getSliceSource(int column, int row) const {
    float cols[3], rows[3];
    sourceSpans(cols, rows);
    float x = _rect.origin.x, y = _rect.origin.y;
    for (int i = 0; i < column; ++i) {
        x += cols[i];
    }
    for (int j = 0; j < row; ++j) {
        y += rows[j];
    }
    return Rect(x, y, cols[column], rows[row]);
}

Rect Scale9Sprite::getSliceDestination(int column, int row) const {
    float cols[3], rows[3];
    destSpans(cols, rows);
    const Size& size = getContentSize();
    float before = 0.f;
    for (int i = 0; i < column; ++i) {
        before += cols[i];
    }
    float above = 0.f;
    for (int j = 0; j < row; ++j) {
        above += rows[j];
    }
    // Mirroring swaps the order of the columns (rows) as well as each slice's pixels.
    float x = _flipX ? size.width - before - cols[column] : before;
    // Rows count down from the top while y grows upwards. At height 100 with rows 20, 70, 10, row
    // 0 has its top at 100 and covers y 80 to 100; flipped, its top is 20 and it covers 0 to 20.
    float top = _flipY ? rows[row] + above : size.height - above;
    return Rect(x, top - rows[row], cols[column], rows[row]);
}

void Scale9Sprite::draw(Renderer& renderer, const AffineTransform& transform,
                        const RenderState& state) {
    if (!_texture || state.opacity <= 0.f) {
        return;
    }
    // Adding 0.5 makes the cast round to the nearest step: an opacity of 0.5 becomes 128.
    const float opacity = state.opacity >= 1.f ? 255.f : state.opacity * 255.f + 0.5f;
    const Color4B color(state.color, static_cast<uint8_t>(opacity));
    QuadOptions options;
    options.flipX = _flipX;
    options.flipY = _flipY;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Rect src = getSliceSource(column, row);
            Rect dst = getSliceDestination(column, row);
            // Empty slices are normal here, such as the middle column of a box narrower than its
            // two ends.
            if (src.size.width <= 0.f || src.size.height <= 0.f || dst.size.width <= 0.f ||
                dst.size.height <= 0.f) {
                continue;
            }
            renderer.drawTexture(*_texture, src, dst, transform, color, options);
        }
    }
}

}  // namespace extension
}  // namespace eng
