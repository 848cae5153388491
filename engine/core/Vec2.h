// A 2D point or vector in design units (y grows upwards).
#pragma once

#include <cmath>

namespace eng {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }

    // Sets both components.
    void set(float x_, float y_) {
        x = x_;
        y = y_;
    }
    // Euclidean length.
    float length() const { return std::sqrt(x * x + y * y); }
    // Squared length (no square root).
    float lengthSquared() const { return x * x + y * y; }
    // Distance to another point.
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Squared distance to another point.
    float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    // Dot product.
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // Z of the cross product.
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // Angle of this vector in radians, counter-clockwise from +x.
    float getAngle() const { return std::atan2(y, x); }
    // Signed angle in radians from this vector to o.
    float getAngle(const Vec2& o) const { return std::atan2(cross(o), dot(o)); }
    // Unit vector in the same direction (zero stays zero).
    Vec2 getNormalized() const {
        float l = length();
        return l > 0.f ? Vec2(x / l, y / l) : Vec2();
    }
    // Rotates around the origin by angle radians counter-clockwise.
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const {
        float c = std::cos(angle), s = std::sin(angle);
        Vec2 d = *this - pivot;
        return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    // Complex multiplication: rotates this by the angle of o and scales by its length.
    Vec2 rotate(const Vec2& o) const { return {x * o.x - y * o.y, x * o.y + y * o.x}; }
    // Linear interpolation towards o.
    Vec2 lerp(const Vec2& o, float t) const { return *this + (o - *this) * t; }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}

}  // namespace eng
