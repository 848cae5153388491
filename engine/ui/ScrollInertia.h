// The one inertia model of the engine's scroll views (the layout files' ui::ScrollView and
// the grid's extension::ScrollView): a flick keeps a fixed share of its speed every 1/60 s,
// whatever the frame rate, and coasts by its speed each frame.
#pragma once

#include <cmath>

#include "engine/core/Vec2.h"

namespace eng {
namespace scroll {

// Share of the speed a flick keeps per 1/60 s, inside the content's range.
constexpr float kInertiaKeep = 0.95f;

// The distance a flick coasts over `frames` (dt x 60) at `velocity` (units per 1/60 s), and
// the velocity slowed by `keep` per 1/60 s for the next frame.
inline Vec2 coast(Vec2& velocity, float frames, float keep = kInertiaKeep) {
    const Vec2 step = velocity * frames;
    velocity *= std::pow(keep, frames);
    return step;
}

}  // namespace scroll
}  // namespace eng
