// Out-of-line parts of Vec2, Size, Rect, AffineTransform and the colours.
#include <algorithm>
#include <cmath>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

namespace {
// An absolute tolerance: 10 and 10.00005 count as equal. From 1024 up neighbouring floats are more
// than 1e-4 apart, so there the comparison amounts to exact equality.
constexpr float kTolerance = 1e-4f;

// Clamps before scaling, because a value outside 0..1 would wrap in the cast. Rounds to nearest:
// 0.5 becomes 127.5 and then 128; 2.0 becomes 255.
uint8_t toByte(float v) {
    float c = std::clamp(v, 0.f, 1.f);
    return static_cast<uint8_t>(std::lround(c * 255.f));
}
}  // namespace

const Vec2 Vec2::ZERO(0.f, 0.f);
const Vec2 Vec2::ONE(1.f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.f, 0.f);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.f, 1.f);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1.f, 0.f);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1.f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0.f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1.f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1.f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.f);

const Size Size::ZERO(0.f, 0.f);

bool Size::equals(const Size& o) const {
    return std::fabs(width - o.width) <= kTolerance && std::fabs(height - o.height) <= kTolerance;
}

const Rect Rect::ZERO(0.f, 0.f, 0.f, 0.f);

// Sorts each pair of edges first, so a rectangle with a negative width or height still covers its
// area. Points on any edge count as inside.
bool Rect::containsPoint(const Vec2& p) const {
    float x0 = std::min(getMinX(), getMaxX()), x1 = std::max(getMinX(), getMaxX());
    float y0 = std::min(getMinY(), getMaxY()), y1 = std::max(getMinY(), getMaxY());
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

bool Rect::intersectsRect(const Rect& o) const {
    // Closed intervals on both axes, so touching edges and zero-sized rectangles count.
    float ax0 = std::min(getMinX(), getMaxX()), ax1 = std::max(getMinX(), getMaxX());
    float ay0 = std::min(getMinY(), getMaxY()), ay1 = std::max(getMinY(), getMaxY());
    float bx0 = std::min(o.getMinX(), o.getMaxX()), bx1 = std::max(o.getMinX(), o.getMaxX());
    float by0 = std::min(o.getMinY(), o.getMaxY()), by1 = std::max(o.getMinY(), o.getMaxY());
    // The rectangles meet unless a gap separates them on some axis. With x ranges 0..10 and 10..20
    // the test 10 < 10 is false, so they intersect if their y ranges meet too.
    return !(ax1 < bx0 || bx1 < ax0 || ay1 < by0 || by1 < ay0);
}

// Clamping the centre to the rectangle gives the nearest point of it; a centre inside is its own
// nearest point, at distance 0. For a 10 by 10 square at the origin and centre (13, 14) that point
// is (10, 10), the squared distance is 9 + 16 = 25, and radius 5 just touches.
bool Rect::intersectsCircle(const Vec2& center, float radius) const {
    float nx = std::clamp(center.x, std::min(getMinX(), getMaxX()), std::max(getMinX(), getMaxX()));
    float ny = std::clamp(center.y, std::min(getMinY(), getMaxY()), std::max(getMinY(), getMaxY()));
    return Vec2(nx, ny).distanceSquared(center) <= radius * radius;
}

// An empty rectangle is not skipped: its corner still stretches the result. Rect::ZERO joined with
// a 2 by 2 rectangle at (5, 5) gives (0, 0, 7, 7). The result has no negative size, even if an
// input does.
Rect Rect::unionWithRect(const Rect& o) const {
    float x0 = std::min({getMinX(), getMaxX(), o.getMinX(), o.getMaxX()});
    float x1 = std::max({getMinX(), getMaxX(), o.getMinX(), o.getMaxX()});
    float y0 = std::min({getMinY(), getMaxY(), o.getMinY(), o.getMaxY()});
    float y1 = std::max({getMinY(), getMaxY(), o.getMinY(), o.getMaxY()});
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool Rect::equals(const Rect& o) const {
    return std::fabs(origin.x - o.origin.x) <= kTolerance &&
           std::fabs(origin.y - o.origin.y) <= kTolerance && size.equals(o.size);
}

const AffineTransform AffineTransform::IDENTITY(1.f, 0.f, 0.f, 1.f, 0.f, 0.f);

// Uses only the linear part, since a size has no place to translate. Mirroring or rotation can
// make the result negative.
Size AffineTransform::apply(const Size& s) const {
    return Size(a * s.width + c * s.height, b * s.width + d * s.height);
}

// A rotated rectangle is no longer axis-aligned, so all four corners are mapped and the box around
// them is returned. A 4 by 2 rectangle at the origin, turned 90 degrees clockwise, becomes about
// (0, -4, 2, 4).
Rect AffineTransform::apply(const Rect& r) const {
    Vec2 p0 = apply(Vec2(r.getMinX(), r.getMinY()));
    Vec2 p1 = apply(Vec2(r.getMaxX(), r.getMinY()));
    Vec2 p2 = apply(Vec2(r.getMinX(), r.getMaxY()));
    Vec2 p3 = apply(Vec2(r.getMaxX(), r.getMaxY()));
    float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
    float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Applies this transform first and t second, so the order matters. Scaling by 2 and then moving by
// 3 takes x = 1 to 5; moving first and then scaling takes it to 8.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return AffineTransform(a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c,
                           c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx,
                           tx * t.b + ty * t.d + t.ty);
}

AffineTransform AffineTransform::invert() const {
    double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    // A transform that flattens the plane, such as one with scale 0, has no inverse. The identity
    // comes back instead of a division by zero, and the caller gets no other sign of it.
    if (det == 0.0) {
        return IDENTITY;
    }
    double inv = 1.0 / det;
    return AffineTransform(
        static_cast<float>(d * inv), static_cast<float>(-b * inv), static_cast<float>(-c * inv),
        static_cast<float>(a * inv),
        static_cast<float>((c * static_cast<double>(ty) - d * static_cast<double>(tx)) * inv),
        static_cast<float>((b * static_cast<double>(tx) - a * static_cast<double>(ty)) * inv));
}

AffineTransform AffineTransform::translate(float x, float y) const {
    // The offset comes after the existing transform, so it is not scaled or rotated by it.
    return concat(makeTranslation(x, y));
}

// Exact comparison, unlike the tolerant equals of Size and Rect.
bool AffineTransform::operator==(const AffineTransform& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
}

AffineTransform AffineTransform::makeRotationDegrees(float degrees) {
    double rad = static_cast<double>(degrees) * M_PI / 180.0;
    float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    // Clockwise with y up: (1, 0) goes to (cos, -sin).
    return AffineTransform(cs, -sn, sn, cs, 0.f, 0.f);
}

Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}
Color3B::Color3B(const Color4F& c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)) {}

// Treats 255 as 1, so white leaves the other colour unchanged and black gives black. The product
// is computed as int, so it cannot overflow a byte, and the division truncates: 128 * 128 / 255
// gives 64.
Color3B Color3B::modulate(const Color3B& o) const {
    return Color3B(static_cast<uint8_t>(r * o.r / 255), static_cast<uint8_t>(g * o.g / 255),
                   static_cast<uint8_t>(b * o.b / 255));
}

Color4B::Color4B(const Color4F& c)
    : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}

// A three-byte colour carries no alpha, so the result is fully opaque.
Color4F::Color4F(const Color3B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(1.f) {}
Color4F::Color4F(const Color4B& c)
    : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::GRAY(166, 166, 166);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4B Color4B::RED(255, 0, 0, 255);
const Color4B Color4B::GREEN(0, 255, 0, 255);
const Color4B Color4B::BLUE(0, 0, 255, 255);
const Color4B Color4B::YELLOW(255, 255, 0, 255);
const Color4B Color4B::ORANGE(255, 127, 0, 255);
const Color4B Color4B::MAGENTA(255, 0, 255, 255);
const Color4B Color4B::GRAY(166, 166, 166, 255);

const Color4F Color4F::WHITE(1.f, 1.f, 1.f, 1.f);
const Color4F Color4F::BLACK(0.f, 0.f, 0.f, 1.f);
const Color4F Color4F::RED(1.f, 0.f, 0.f, 1.f);
const Color4F Color4F::GREEN(0.f, 1.f, 0.f, 1.f);
const Color4F Color4F::BLUE(0.f, 0.f, 1.f, 1.f);
const Color4F Color4F::YELLOW(1.f, 1.f, 0.f, 1.f);
const Color4F Color4F::ORANGE(1.f, 0.5f, 0.f, 1.f);
const Color4F Color4F::MAGENTA(1.f, 0.f, 1.f, 1.f);
// 0.65 * 255 is 165.75, which toByte rounds to the 166 of the byte grays.
const Color4F Color4F::GRAY(0.65f, 0.65f, 0.65f, 1.f);

}  // namespace eng
