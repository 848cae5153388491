// A 2D affine transform:  x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
#pragma once

#include "engine/core/Rect.h"
#include "engine/core/Vec2.h"

namespace eng {

struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(float a_, float b_, float c_, float d_, float tx_, float ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    // Maps a point.
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Maps a size as a vector (no translation).
    Size apply(const Size& s) const;
    // Bounding box of the mapped rectangle.
    Rect apply(const Rect& r) const;
    // This transform followed by `then`: result.apply(p) == then.apply(this->apply(p)).
    AffineTransform concat(const AffineTransform& then) const;
    // The inverse (identity if the transform is singular).
    AffineTransform invert() const;
    // This transform followed by a translation.
    AffineTransform translate(float x, float y) const;
    // Exact equality.
    bool operator==(const AffineTransform& o) const;
    bool operator!=(const AffineTransform& o) const { return !(*this == o); }

    // Pure translation.
    static AffineTransform makeTranslation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    // Pure scale.
    static AffineTransform makeScale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Rotation by degrees, positive clockwise (y grows upwards).
    static AffineTransform makeRotationDegrees(float degrees);

    static const AffineTransform IDENTITY;
};

}  // namespace eng
