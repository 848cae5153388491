// What a parent hands down to its children while drawing: cascaded opacity and colour.
#pragma once

#include "engine/core/Color.h"

namespace eng {

struct RenderState {
    // 0 (invisible) to 1 (opaque), already multiplied down the tree.
    float opacity = 1.f;
    // Tint, already modulated down the tree.
    Color3B color = Color3B::WHITE;
};

}  // namespace eng
