#pragma once
// LayerColor: a layer filled with one colour (the dimming behind pop-ups, plain backgrounds).
// Its colour and opacity are the node's; its size is the visible size unless given.

#include "engine/core/Color.h"
#include "engine/core/Layer.h"

namespace eng {

class LayerColor : public Layer {
public:
    // A transparent black layer of the visible size.
    static LayerColor* create();
    // A layer of the visible size filled with `color` (alpha becomes the opacity).
    static LayerColor* create(const Color4B& color);
    // A width × height layer filled with `color`.
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    // Sets colour, opacity and size.
    virtual bool initWithColor(const Color4B& color, float width, float height);
    // Sets colour and opacity, size = visible size.
    virtual bool initWithColor(const Color4B& color);

    // Changes the width only.
    void changeWidth(float width);
    // Changes the height only.
    void changeHeight(float height);

    void draw(Renderer& renderer, const AffineTransform& transform,
              const RenderState& state) override;
};

}  // namespace eng
