// A turning picture is drawn again only where it is not flat in its last place or its new one,
// and its flat stretches are painted without sampling. Both rest on the map of where a picture
// holds one value: whatever it calls clear must be, and a frame drawn that way must equal the
// same frame drawn whole, pixel for pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/Raster.h"

namespace {

namespace raster = eng::raster;

// A sun: a flat disc and flat rays with soft edges, a hard-edged patch and a few dots of detail
// on the disc, and empty room between the rays and in the corners (premultiplied ARGB).
std::vector<uint32_t> sun(int size) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size, 0);
    const double c = size / 2.0;
    const double disc = size * 0.3;
    const double rays = size * 0.48;
    constexpr int kSub = 4;  // samples a side for the soft edges
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int inDisc = 0, inRay = 0;
            for (int j = 0; j < kSub; ++j) {
                for (int i = 0; i < kSub; ++i) {
                    const double dx = x + (i + 0.5) / kSub - c;
                    const double dy = y + (j + 0.5) / kSub - c;
                    const double r = std::hypot(dx, dy);
                    const double angle = std::atan2(dy, dx);
                    if (r < disc) {
                        ++inDisc;
                    } else if (r < rays && std::cos(12 * angle) > 0.2) {
                        ++inRay;
                    }
                }
            }
            // Opaque disc, translucent rays: both flat inside, blended at their edges.
            const uint32_t a = (255 * inDisc + 160 * inRay) / (kSub * kSub);
            const uint32_t r = (250 * inDisc + 150 * inRay) / (kSub * kSub);
            const uint32_t g = (200 * inDisc + 120 * inRay) / (kSub * kSub);
            const uint32_t b = (60 * inDisc + 10 * inRay) / (kSub * kSub);
            px[static_cast<size_t>(y) * size + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // A patch of another flat colour with hard edges: two flat stretches side by side.
    for (int y = static_cast<int>(c) - 8; y < static_cast<int>(c) + 4; ++y) {
        for (int x = static_cast<int>(c) - 2; x < static_cast<int>(c) + 9; ++x) {
            px[static_cast<size_t>(y) * size + x] = 0xff8040c0u;
        }
    }
    // Detail that is flat nowhere: single dots on the disc.
    for (int k = 0; k < 6; ++k) {
        const int x = static_cast<int>(c + disc * 0.5 * std::cos(k));
        const int y = static_cast<int>(c + disc * 0.5 * std::sin(k));
        px[static_cast<size_t>(y) * size + x] = 0xff203040u;
    }
    return px;
}

// Kept by the caller: setting up a frame resets the Director, which lets go of autoreleased
// objects.
eng::RefPtr<eng::Texture2D> textureOf(const std::vector<uint32_t>& px, int w, int h) {
    std::vector<uint8_t> rgba(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t p = px[i];
        const uint32_t a = p >> 24;
        // Straight colour for the image; it comes back premultiplied as it was.
        const auto straight = [&](int shift) {
            const uint32_t v = (p >> shift) & 0xff;
            return static_cast<uint8_t>(a == 0 ? 0
                                               : std::min<uint32_t>(255, (v * 255 + a / 2) / a));
        };
        rgba[i * 4] = straight(16);
        rgba[i * 4 + 1] = straight(8);
        rgba[i * 4 + 2] = straight(0);
        rgba[i * 4 + 3] = static_cast<uint8_t>(a);
    }
    auto* image = new eng::Image();
    image->initWithRawData(rgba.data(), w, h);
    auto* texture = new eng::Texture2D();
    texture->initWithImage(*image);
    image->release();
    eng::RefPtr<eng::Texture2D> kept(texture);
    texture->release();
    return kept;
}

uint32_t texel(const std::vector<uint32_t>& px, int w, int h, int x, int y) {
    return x < 0 || y < 0 || x >= w || y >= h ? 0u : px[static_cast<size_t>(y) * w + x];
}

TEST(FlatTilesTest, WhatTheMapCallsClearHoldsOneValue) {
    // Sizes that do and do not fill their last tiles.
    for (int size : {64, 67}) {
        SCOPED_TRACE(size);
        const std::vector<uint32_t> px = sun(size);
        const raster::FlatTiles flat = raster::findFlatTiles(px.data(), size, size, size);
        int clearTiles = 0;
        // Every tile, the border and some way past it.
        const int span = (size + raster::kFlatTile - 1) / raster::kFlatTile;
        for (int ty = -raster::kFlatBorder - 4; ty < span + raster::kFlatBorder + 4; ++ty) {
            for (int tx = -raster::kFlatBorder - 4; tx < span + raster::kFlatBorder + 4; ++tx) {
                const int64_t u = int64_t(tx) * raster::kFlatTile * 65536;
                const int64_t v = int64_t(ty) * raster::kFlatTile * 65536;
                int clear = 0, value = 0;
                ASSERT_TRUE(flat.clearAt(u, v, clear, value));
                if (clear == 0) {
                    continue;
                }
                ++clearTiles;
                ASSERT_LT(static_cast<size_t>(value), flat.values.size());
                const uint32_t want = flat.values[static_cast<size_t>(value)];
                // Every texel of the tiles within clear − 1 of this one.
                const int reach = std::min(clear - 1, 4);
                for (int y = (ty - reach) * raster::kFlatTile;
                     y < (ty + reach + 1) * raster::kFlatTile; ++y) {
                    for (int x = (tx - reach) * raster::kFlatTile;
                         x < (tx + reach + 1) * raster::kFlatTile; ++x) {
                        ASSERT_EQ(texel(px, size, size, x, y), want)
                            << "tile " << tx << ", " << ty << " clear " << clear << " at texel "
                            << x << ", " << y;
                    }
                }
            }
        }
        // The disc's inside, the gaps and the room round the picture are found.
        EXPECT_GT(clearTiles, span * span / 2);
    }
}

class TurningPictureTest : public rt::RenderTest {
protected:
    // One frame from both renderers: the pixels must agree.
    void frameBoth(const std::string& step) {
        partial.renderScene(root);
        full.renderScene(root);
        const uint32_t* a = pixelsOf(partial);
        const uint32_t* b = pixelsOf(full);
        const int n = partial.getFrameWidth() * partial.getFrameHeight();
        int differing = 0, first = -1;
        for (int i = 0; i < n; ++i) {
            if (a[i] != b[i] && differing++ == 0) {
                first = i;
            }
        }
        ASSERT_EQ(differing, 0) << step << ": first at (" << first % partial.getFrameWidth() << ", "
                                << first / partial.getFrameWidth() << ")";
        if (!partial.wasFullRedraw()) {
            for (const auto& r : partial.getChangedRects()) {
                changed += int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
            }
            ++partialFrames;
        }
    }

    static const uint32_t* pixelsOf(const eng::CairoRenderer& r) {
        return pixman_image_get_data(r.getFrameTexture()->getPixmanImage());
    }

    void startFrames(int width, int height, float scale) {
        setUpFrame(width, height, scale);
        partial.setFrameFromView();
        full.setFrameFromView();
        full.setPartialRedraw(false);
        partial.setClearColor(eng::Color4B(30, 60, 90, 255));
        full.setClearColor(eng::Color4B(30, 60, 90, 255));
        changed = 0;
        partialFrames = 0;
    }

    eng::CairoRenderer partial;
    eng::CairoRenderer full;
    int64_t changed = 0;
    int partialFrames = 0;
};

TEST_F(TurningPictureTest, FramesEqualWholeFramesWhileItTurns) {
    const int size = 96;
    const eng::RefPtr<eng::Texture2D> picture = textureOf(sun(size), size, size);
    // The same sun as the middle of a sheet, and a striped ground under everything.
    std::vector<uint32_t> sheet(static_cast<size_t>(size + 20) * (size + 12), 0xff3080c0u);
    {
        const std::vector<uint32_t> one = sun(size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                sheet[static_cast<size_t>(y + 5) * (size + 20) + x + 9] =
                    one[static_cast<size_t>(y) * size + x];
            }
        }
    }
    const eng::RefPtr<eng::Texture2D> sheetTexture = textureOf(sheet, size + 20, size + 12);
    std::vector<uint32_t> stripes(64 * 64);
    for (int i = 0; i < 64 * 64; ++i) {
        stripes[static_cast<size_t>(i)] = (i / 64 / 4) % 2 ? 0xff406020u : 0xffa0c060u;
    }
    const eng::RefPtr<eng::Texture2D> ground = textureOf(stripes, 64, 64);
    struct Case {
        const char* name;
        int width, height;
        float scale;
        std::function<eng::Sprite*()> build;  // returns the sun
        float degrees;                        // turned each frame
    };
    const auto ground2 = [&] {
        eng::Sprite* g = eng::Sprite::createWithTexture(ground.get());
        g->setPosition(120, 90);
        g->setScale(4.f);
        root->addChild(g);
    };
    const auto sunAt = [&](float x, float y, float scale) {
        eng::Sprite* s = eng::Sprite::createWithTexture(picture.get());
        s->setPosition(x, y);
        s->setScale(scale);
        root->addChild(s);
        return s;
    };
    const Case cases[] = {
        {"slowly, as large as drawn", 240, 180, 1.f, [&] { return ground2(), sunAt(120, 90, 1); },
         2},
        {"magnified, off the pixel grid", 240, 180, 1.f,
         [&] { return ground2(), sunAt(117.3f, 88.6f, 1.37f); }, 3.1f},
        {"a little smaller than drawn, as double-size art at a large frame", 240, 180, 1.f,
         [&] { return ground2(), sunAt(120.4f, 89.8f, 0.84f); }, 2},
        {"shrunk by a quarter", 240, 180, 1.f, [&] { return ground2(), sunAt(120, 90, 0.75f); },
         2.2f},
        {"shrunk on a large frame", 480, 360, 2.f, [&] { return ground2(), sunAt(120, 90, 0.62f); },
         5},
        {"fast, past the frame's edge", 240, 180, 1.f,
         [&] { return ground2(), sunAt(230, 20, 1.1f); }, 17},
        {"tinted and faded", 240, 180, 1.f,
         [&] {
             ground2();
             eng::Sprite* s = sunAt(120, 90, 1.2f);
             s->setColor(eng::Color3B(200, 120, 255));
             s->setOpacity(170);
             return s;
         },
         2.5f},
        {"mirrored, out of a sheet", 240, 180, 1.f,
         [&] {
             ground2();
             eng::Sprite* s = eng::Sprite::createWithTexture(
                 sheetTexture.get(), eng::Rect(9, 5, float(size), float(size)));
             s->setPosition(120, 90);
             s->setFlippedX(true);
             root->addChild(s);
             return s;
         },
         2},
        {"under a picture that stays", 240, 180, 1.f,
         [&] {
             ground2();
             eng::Sprite* s = sunAt(120, 90, 1.1f);
             sunAt(120, 90, 0.5f);
             return s;
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        startFrames(c.width, c.height, c.scale);
        eng::Sprite* turning = c.build();
        turning->setRotation(7);
        for (int i = 0; i < 12; ++i) {
            frameBoth("frame " + std::to_string(i));
            turning->setRotation(turning->getRotation() + c.degrees);
        }
        EXPECT_GT(partialFrames, 8);
    }
}

TEST_F(TurningPictureTest, OnlyWhatIsNotFlatIsDrawnAgain) {
    const int size = 96;
    const eng::RefPtr<eng::Texture2D> picture = textureOf(sun(size), size, size);
    startFrames(240, 180, 1.f);
    eng::Sprite* s = eng::Sprite::createWithTexture(picture.get());
    s->setPosition(120, 90);
    root->addChild(s);
    frameBoth("first");
    for (int i = 0; i < 8; ++i) {
        s->setRotation(s->getRotation() + 2);
        frameBoth("turned " + std::to_string(i));
    }
    ASSERT_EQ(partialFrames, 8);
    // The turning picture's box is about size · √2 a side at these angles; its flat disc, gaps
    // and corners stay as they were.
    const double box = 2.0 * size * size;
    EXPECT_LT(double(changed) / partialFrames, 0.6 * box);
    EXPECT_GT(changed, 0);
}

}  // namespace
