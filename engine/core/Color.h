// Colours: 8-bit RGB, 8-bit RGBA and float RGBA, with conversions between them.
#pragma once

#include <cstdint>

namespace eng {

struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    // Drops the alpha.
    explicit Color3B(const Color4B& c);
    // Rounds each channel to 0-255 and drops the alpha.
    explicit Color3B(const Color4F& c);

    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    // Channel-wise product (255 is one): how tints combine down the tree.
    Color3B modulate(const Color3B& o) const;

    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, MAGENTA, GRAY;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    // Adds an alpha to an RGB colour.
    Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    // Rounds each channel to 0-255.
    explicit Color4B(const Color4F& c);

    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, MAGENTA, GRAY;
};

struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Channels divided by 255; alpha 1.
    explicit Color4F(const Color3B& c);
    // Channels divided by 255.
    explicit Color4F(const Color4B& c);

    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, MAGENTA, GRAY;
};

}  // namespace eng
