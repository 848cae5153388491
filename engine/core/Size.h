// A width and height in design units.
#pragma once

#include "engine/core/Vec2.h"

namespace eng {

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    // A size from a vector's components.
    explicit Size(const Vec2& v) : width(v.x), height(v.y) {}

    Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    Size operator*(float s) const { return {width * s, height * s}; }
    Size operator/(float s) const { return {width / s, height / s}; }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    // The size as a vector.
    explicit operator Vec2() const { return {width, height}; }

    // Sets both dimensions.
    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    // True when both dimensions are equal within a small tolerance.
    bool equals(const Size& o) const;

    static const Size ZERO;
};

}  // namespace eng
