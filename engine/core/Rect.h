// An axis-aligned rectangle: origin at the bottom-left corner plus a size.
#pragma once

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }

    // Sets origin and size.
    void setRect(float x, float y, float w, float h) { *this = Rect(x, y, w, h); }
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }
    // True when p lies inside or on an edge.
    bool containsPoint(const Vec2& p) const;
    // True when the rectangles overlap or touch; a 0 x 0 rectangle acts as a point.
    bool intersectsRect(const Rect& o) const;
    // True when the circle overlaps this rectangle.
    bool intersectsCircle(const Vec2& center, float radius) const;
    // The smallest rectangle holding both.
    Rect unionWithRect(const Rect& o) const;
    // Equal within a small tolerance.
    bool equals(const Rect& o) const;

    static const Rect ZERO;
};

}  // namespace eng
