#pragma once
// Shared set-up of the render tests: a tiny frame, fixtures on the search path, captured log
// lines, pixel helpers in world coordinates, noise pictures and frame comparisons.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Render.h"

namespace rt {

struct Rgba {
    int r, g, b, a;
};

inline Rgba unpack(uint32_t p) {
    return {int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
}

// True when every channel is within `tolerance`.
inline bool near(const Rgba& got, const Rgba& want, int tolerance = 8) {
    return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
           std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
}

inline std::string str(const Rgba& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// A texture (autoreleased) of straight RGBA texels, `w` × `h`, row by row from the top.
inline eng::Texture2D* textureOf(const std::vector<uint8_t>& px, int w, int h) {
    auto* image = new eng::Image();
    image->initWithRawData(px.data(), w, h);
    auto* texture = new eng::Texture2D();
    texture->initWithImage(*image);
    image->release();
    texture->autorelease();
    return texture;
}

// A texture of four 4 × 4 quadrants: top-left red, top-right green, bottom-left blue,
// bottom-right white (as seen on screen when drawn upright).
inline eng::Texture2D* quadrantTexture() {
    std::vector<uint8_t> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &px[(y * 8 + x) * 4];
            const bool right = x >= 4;
            const bool bottom = y >= 4;
            const uint8_t c[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
            const int q = (bottom ? 2 : 0) + (right ? 1 : 0);
            p[0] = c[q][0];
            p[1] = c[q][1];
            p[2] = c[q][2];
            p[3] = 255;
        }
    }
    return textureOf(px, 8, 8);
}

// A plain texture of one colour.
inline eng::Texture2D* solidTexture(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto* image = new eng::Image();
    image->initWithColor(w, h, r, g, b, a);
    auto* texture = new eng::Texture2D();
    texture->initWithImage(*image);
    image->release();
    texture->autorelease();
    return texture;
}

// Straight RGBA texels of noise drawn from `seed`: opaque, translucent and fully transparent
// ones, or with `opaque` all opaque.
inline eng::Texture2D* noiseTexture(int w, int h, uint32_t seed, bool opaque = false) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        seed = seed * 1664525u + 1013904223u;
        px[i] = static_cast<uint8_t>(seed >> 8);
        px[i + 1] = static_cast<uint8_t>(seed >> 16);
        px[i + 2] = static_cast<uint8_t>(seed >> 24);
        const uint32_t kind = (seed >> 4) % 4;
        px[i + 3] = opaque ? 255 : kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(seed);
    }
    return textureOf(px, w, h);
}

// An image's pixels, row by row.
inline std::vector<uint32_t> pixelsOf(const eng::Image& image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.getHeight(); ++y) {
        for (int x = 0; x < image.getWidth(); ++x) {
            out.push_back(image.getPixel(x, y));
        }
    }
    return out;
}

// The largest channel difference between two frames `width` pixels wide, and in `where` the
// first pixel that has it.
inline int worstDifference(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want,
                           int width, std::string& where) {
    int most = 0;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = std::abs(int((got[i] >> shift) & 0xff) - int((want[i] >> shift) & 0xff));
            if (d > most) {
                most = d;
                where =
                    "pixel (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")";
            }
        }
    }
    return most;
}

class RenderTest : public ::testing::Test {
protected:
    // Frame of width × height pixels showing (width / scale) × (height / scale) design units.
    void setUpFrame(int width, int height, float scale) {
        eng::Director::getInstance()->reset();
        eng::View* view = eng::Director::getInstance()->getView();
        view->setFrameSize(float(width), float(height));
        view->setDesignResolutionSize(width / scale, height / scale,
                                      eng::ResolutionPolicy::NO_BORDER);
        renderer.setFrameFromView();
        renderer.setClearColor(eng::Color4B(0, 0, 0, 255));
    }

    void SetUp() override {
        setUpFrame(64, 48, 1.f);
        eng::FileUtils::getInstance()->setSearchPaths({KV_TEST_FIXTURES});
        eng::Log::setSink([this](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::WARNING) {
                logLines.push_back(line);
            }
        });
        root = eng::Node::create();
        root->retain();
    }

    void TearDown() override {
        eng::Log::setSink(nullptr);
        if (frame) {
            frame->release();
        }
        root->release();
        eng::AutoreleasePool::getInstance()->clear();
        eng::Director::getInstance()->reset();
    }

    // Draws `root` and keeps the frame for pixel checks.
    void draw() {
        renderer.renderScene(root);
        if (frame) {
            frame->release();
        }
        frame = renderer.readFrame();
    }

    // The frame's pixel under a world point (design units, y up).
    Rgba at(float x, float y) const {
        const float s = renderer.getScale();
        const int px = static_cast<int>(x * s);
        const int py = frame->getHeight() - 1 - static_cast<int>(y * s);
        return unpack(frame->getPixel(px, py));
    }

    eng::CairoRenderer renderer;
    eng::Node* root = nullptr;
    eng::Image* frame = nullptr;
    std::vector<std::string> logLines;
};

}  // namespace rt
