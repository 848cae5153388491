// Textured quads against a plain reference: every pixel of a tiny frame, for rotations, scales,
// flips, tints, opacity, blending, sub-rectangles and frame clipping, edges included. Also the
// Director's default drawing, which must frame the scene with beginFrame and endFrame.

#include <cmath>

#include "RenderTestSupport.h"

namespace {

// The frame's size in pixels, which is also its size in world units here. The reference and the
// pixel loops both use it, so it must agree with the frame the fixture sets up.
constexpr int kW = 64;
constexpr int kH = 48;
// Three different channel values, so swapped channels would show even where nothing is drawn.
const eng::Color4B kBackground(30, 60, 90, 255);

// A w × 7 sheet: a bright magenta border around a (w − 2) × 5 picture of varied colours and
// alphas, so sampling past the sub-rectangle's edge would show.
eng::Texture2D* sheet(int w = 9) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * 7 * 4);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(y * w + x) * 4];
            const bool border = x == 0 || y == 0 || x == w - 1 || y == 6;
            // The casts wrap on purpose-sized bytes: 40 × 7 = 280 becomes 24, and in the 27-wide
            // sheet alpha 90 + 20 × 25 = 590 becomes 78. The values just need to vary from texel
            // to texel; where (x + y) is a multiple of 3 the texel is fully opaque.
            p[0] = border ? 255 : static_cast<uint8_t>(40 * x);
            p[1] = border ? 0 : static_cast<uint8_t>(255 - 45 * y);
            p[2] = border ? 255 : static_cast<uint8_t>((x * y * 37) & 0xff);
            p[3] = border ? 255 : static_cast<uint8_t>((x + y) % 3 == 0 ? 255 : 90 + 20 * x);
        }
    }
    auto* image = new eng::Image();
    image->initWithRawData(px.data(), w, 7);
    auto* texture = new eng::Texture2D();
    texture->initWithImage(*image);
    // The texture has been built, so the image is let go. The texture itself is autoreleased, so
    // callers do not release it.
    image->release();
    texture->autorelease();
    return texture;
}

// A colour already multiplied by its alpha, on a scale of 0 to 255. Doubles keep fractions until
// the final comparison, so the reference adds no rounding of its own. Values are listed blue
// first, and the brace initialisers below depend on that order.
struct Premul {
    double b, g, r, a;
};

// Splits a 32-bit word with alpha in the top byte, then red, green and blue.
Premul unpackPremul(uint32_t p) {
    return {double(p & 0xff), double((p >> 8) & 0xff), double((p >> 16) & 0xff), double(p >> 24)};
}

// An affine map: x' = a·x + c·y + tx and y' = b·x + d·y + ty. The defaults make the identity.
struct M {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

// The result applies m first and t second, so chains read from left to right.
M mul(const M& m, const M& t) {
    return {m.a * t.a + m.b * t.c, m.a * t.b + m.b * t.d,          m.c * t.a + m.d * t.c,
            m.c * t.b + m.d * t.d, m.tx * t.a + m.ty * t.c + t.tx, m.tx * t.b + m.ty * t.d + t.ty};
}

// Divides by the determinant, so the map must not be flat. The reference is used just for cases
// whose scales are well away from zero.
M inverse(const M& m) {
    const double k = 1.0 / (m.a * m.d - m.b * m.c);
    return {m.d * k,
            -m.b * k,
            -m.c * k,
            m.a * k,
            (m.c * m.ty - m.d * m.tx) * k,
            (m.b * m.tx - m.a * m.ty) * k};
}

struct Case {
    const char* name;
    float rotation;  // degrees, counter-clockwise
    // Scaling is applied before the rotation, so it stretches the sheet along its own axes.
    float scaleX, scaleY;
    float offsetX, offsetY;  // from the frame's centre
    bool flipX, flipY;
    // Multiplies the picture's colour, and its alpha fades the whole quad.
    eng::Color4B color;
    eng::BlendMode blend;
    bool subRect;  // the inner 7 × 5 of the sheet, else all of it
    bool bilinear;
    bool wide = false;  // a 27 × 7 sheet: long level runs take the row-wise taps
};

// The frame as the rules say it should be: each pixel centre mapped back to the texture,
// filtered (transparent past the edge for turned quads, the edge pixels repeated for upright
// ones, which cover just the pixels whose centres they contain), coloured and blended.
std::vector<Premul> reference(const eng::Texture2D& texture, const eng::Rect& src,
                              const eng::Rect& dest, const eng::AffineTransform& world,
                              const Case& c) {
    pixman_image_t* image = texture.getPixmanImage();
    const uint32_t* bits = pixman_image_get_data(image);
    // Pixman gives the stride in bytes; dividing by 4 turns it into 32-bit words. Rows may be
    // padded, so texels are found through the stride and not through the width.
    const int stride = pixman_image_get_stride(image) / 4;
    const int sx = int(src.origin.x), sy = int(src.origin.y);
    const int sw = int(src.size.width), sh = int(src.size.height);
    // Maps the unit square onto dest. Texture and frame positions are both expressed through this
    // square, which is what links them.
    const M quad{dest.size.width, 0, 0, dest.size.height, dest.origin.x, dest.origin.y};
    // After the quad and world maps, the last one turns y up into y down: world y = 48 becomes row
    // 0.
    const M device = mul(mul(quad, {world.a, world.b, world.c, world.d, world.tx, world.ty}),
                         {1, 0, 0, -1, 0, double(kH)});
    // The top of the unit square, v = 1, belongs to texel row 0, so without a flip the row is sh −
    // v·sh. flipY drops that reversal and flipX makes the column sw − u·sw.
    const M uvToTexel{c.flipX ? -double(sw) : sw,
                      0,
                      0,
                      c.flipY ? double(sh) : -double(sh),
                      c.flipX ? double(sw) : 0,
                      c.flipY ? 0 : double(sh)};
    // Runs backwards from a frame pixel to the unit square and then on to a texel, so each pixel
    // can be worked out independently.
    const M toTexel = mul(inverse(device), uvToTexel);
    // A quarter turn does not count as upright: there b and c are large while a and d are close to
    // zero.
    const bool upright = std::fabs(device.b) < 1e-4 && std::fabs(device.c) < 1e-4;
    // Rounding an edge picks the pixels whose centres lie inside. In the off-grid case the left
    // edge is at 28.3 and rounds to 28, because centre 28.5 is inside; an edge at 28.8 would round
    // to 29. min and max are needed since device.d is negative after the y turn. These limits are
    // used for upright quads only.
    const double x0 = std::lround(std::min(device.tx, device.tx + device.a));
    const double x1 = std::lround(std::max(device.tx, device.tx + device.a));
    const double y0 = std::lround(std::min(device.ty, device.ty + device.d));
    const double y1 = std::lround(std::max(device.ty, device.ty + device.d));
    // x and y count from the sub-rectangle's corner. Upright quads clamp to its edge texels, and
    // turned ones get transparent outside it, so neither ever reads the magenta border around a
    // sub-rectangle.
    auto texel = [&](int x, int y) -> Premul {
        if (upright) {
            x = std::max(0, std::min(sw - 1, x));
            y = std::max(0, std::min(sh - 1, y));
        } else if (x < 0 || y < 0 || x >= sw || y >= sh) {
            return {0, 0, 0, 0};
        }
        return unpackPremul(bits[(sy + y) * stride + sx + x]);
    };
    const double k = c.color.a / 255.0;
    // The texels are premultiplied, so the tint has to carry the opacity too. For the faded
    // colour, k is 128/255 ≈ 0.502 and red becomes 200/255 × 0.502 ≈ 0.394.
    const Premul factor{c.color.b * k / 255, c.color.g * k / 255, c.color.r * k / 255, k};
    std::vector<Premul> out;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            Premul d = unpackPremul(0xff000000u | (kBackground.r << 16) | (kBackground.g << 8) |
                                    kBackground.b);
            // Turned quads need no limits: outside them texel() returns zeros, which leave the
            // background as it was and soften the edges.
            const bool covered = !upright || (x >= x0 && x < x1 && y >= y0 && y < y1);
            if (covered) {
                const double u = toTexel.a * (x + 0.5) + toTexel.c * (y + 0.5) + toTexel.tx;
                const double v = toTexel.b * (x + 0.5) + toTexel.d * (y + 0.5) + toTexel.ty;
                Premul s;
                if (c.bilinear) {
                    // Texel centres lie at half positions, so half a texel is taken off first. For
                    // u = 3.25, fu is 2.75: texel 2 gets a weight of 0.25 and texel 3 gets 0.75.
                    const double fu = u - 0.5, fv = v - 0.5;
                    // floor and not a plain cast, which would turn −0.25 into 0 instead of −1 and
                    // sample wrongly along the left and top edges.
                    const int ix = int(std::floor(fu)), iy = int(std::floor(fv));
                    const double wx = fu - ix, wy = fv - iy;
                    const Premul t[4] = {texel(ix, iy), texel(ix + 1, iy), texel(ix, iy + 1),
                                         texel(ix + 1, iy + 1)};
                    // In the same order as t; the four weights add up to 1.
                    const double w[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy,
                                         wx * wy};
                    s = {0, 0, 0, 0};
                    for (int i = 0; i < 4; ++i) {
                        s.b += t[i].b * w[i];
                        s.g += t[i].g * w[i];
                        s.r += t[i].r * w[i];
                        s.a += t[i].a * w[i];
                    }
                } else {
                    // The nearest filter takes the texel that contains the point, so no half is
                    // subtracted here.
                    s = texel(int(std::floor(u)), int(std::floor(v)));
                }
                s = {s.b * factor.b, s.g * factor.g, s.r * factor.r, s.a * factor.a};
                if (c.blend == eng::BlendMode::Additive) {
                    // Sums are capped at 255 per channel, as bright additive colours would
                    // otherwise exceed a byte.
                    d = {std::min(255.0, d.b + s.b), std::min(255.0, d.g + s.g),
                         std::min(255.0, d.r + s.r), std::min(255.0, d.a + s.a)};
                } else {
                    const double inv = 1 - s.a / 255;
                    // The source is already multiplied by its alpha, so it is added as it is and
                    // just the background is scaled down.
                    d = {s.b + d.b * inv, s.g + d.g * inv, s.r + d.r * inv, s.a + d.a * inv};
                }
            }
            // Pixels are stored row by row from the top, so the test finds (x, y) at y * kW + x.
            out.push_back(d);
        }
    }
    return out;
}

class QuadTest : public rt::RenderTest {};

TEST_F(QuadTest, EveryPixelMatchesTheReference) {
    const eng::Color4B plain(255, 255, 255, 255);
    const eng::Color4B tinted(255, 140, 60, 255);
    const eng::Color4B faded(200, 255, 120, 128);
    const auto normal = eng::BlendMode::Normal;
    const auto additive = eng::BlendMode::Additive;
    // The three values after the blend mode are subRect, bilinear and, where given, wide. Between
    // them the rows cover both filters, both blend modes, and quads that are aligned, off the
    // grid, enlarged, reduced, flipped and turned.
    const Case cases[] = {
        {"pixel-aligned copy", 0, 1, 1, 0, 0, false, false, plain, normal, false, true},
        {"pixel-aligned, tinted and faded", 0, 1, 1, 0, 0, false, false, faded, normal, true, true},
        {"pixel-aligned, additive", 0, 1, 1, 0, 0, false, false, tinted, additive, false, true},
        {"upright, off the pixel grid", 0, 1, 1, 0.3f, -0.4f, false, false, plain, normal, false,
         true},
        {"upright, magnified 3 × 2", 0, 3, 2, 0, 0, false, false, tinted, normal, false, true},
        {"upright, minified", 0, 0.6f, 0.7f, 0.2f, 0, false, false, plain, normal, false, true},
        {"upright, flipped", 0, 2, 2, 0, 0, true, true, plain, normal, false, true},
        {"upright sub-rectangle keeps to its pixels", 0, 3, 3, 0.5f, 0, false, false, plain, normal,
         true, true},
        {"turned 30°, magnified", 30, 2, 2, 0, 0, false, false, plain, normal, false, true},
        {"turned 90°", 90, 1, 1, 0, 0, false, false, plain, normal, false, true},
        {"turned 200°, stretched, flipped, tinted", 200, 2.5f, 1.5f, 0.25f, 0.5f, true, false,
         tinted, normal, false, true},
        {"turned 45°, faded, additive", 45, 3, 3, 0, 0, false, false, faded, additive, false, true},
        {"turned sub-rectangle keeps to its pixels", 17, 3, 3, 0, 0, false, false, plain, normal,
         true, true},
        {"turned, past the frame's edges", 10, 9, 9, 8, 5, false, false, faded, normal, false,
         true},
        {"turned, nearest filter", 33, 3, 3, 0, 0, false, true, tinted, normal, false, false},
        {"upright, nearest filter", 0, 2.5f, 2.5f, 0.3f, 0, false, false, plain, normal, false,
         false},
        {"wide, upright, magnified", 0, 1.6875f, 2, 0.3f, 0, false, false, tinted, normal, false,
         true, true},
        {"wide, upright, barely magnified", 0, 1.05f, 1.5f, 0, 0.2f, false, false, faded, normal,
         false, true, true},
        {"wide sub-rectangle, upright, magnified", 0, 2, 2, 0, 0, false, false, plain, normal, true,
         true, true},
    };
    eng::Texture2D* narrow = sheet();
    eng::Texture2D* wide = sheet(27);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Texture2D* texture = c.wide ? wide : narrow;
        const float w = float(texture->getPixelsWide());
        // The sub-rectangle leaves out the one-texel border, so magenta appearing in the frame
        // means that sampling went past it.
        const eng::Rect src = c.subRect ? eng::Rect(1, 1, w - 2, 5) : eng::Rect(0, 0, w, 7);
        // Centred on the origin, so that scaling and turning happen about the middle of the
        // picture.
        const eng::Rect dest(-src.size.width / 2, -src.size.height / 2, src.size.width,
                             src.size.height);
        // The sheet's centre goes to a pixel centre of the frame.
        const eng::AffineTransform world =
            eng::AffineTransform::makeScale(c.scaleX, c.scaleY)
                .concat(eng::AffineTransform::makeRotationDegrees(c.rotation))
                .concat(eng::AffineTransform::makeTranslation(kW / 2.f + 0.5f + c.offsetX,
                                                              kH / 2.f + 0.5f + c.offsetY));
        eng::QuadOptions options;
        options.flipX = c.flipX;
        options.flipY = c.flipY;
        options.blend = c.blend;
        // The filter is a lasting setting of the renderer, so each case sets it before drawing and
        // the test puts it back to true at the end.
        renderer.setBilinear(c.bilinear);
        renderer.beginFrame();
        renderer.clearTarget(kBackground);
        renderer.drawTexture(*texture, src, dest, world, c.color, options);
        renderer.endFrame();
        eng::Image* got = renderer.readFrame();
        // Gets the same rectangles, transform and case as the renderer, so both sides describe one
        // and the same quad.
        const std::vector<Premul> want = reference(*texture, src, dest, world, c);
        // Counts the mismatches and keeps the first for the message, so a broken case gives one
        // failure and not up to 3072.
        int wrong = 0;
        std::string first;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const rt::Rgba g = rt::unpack(got->getPixel(x, y));
                const Premul& w = want[y * kW + x];
                const rt::Rgba expected{int(std::lround(w.r)), int(std::lround(w.g)),
                                        int(std::lround(w.b)), int(std::lround(w.a))};
                // Sample positions are kept to 1/128 texel, colour products are rounded.
                if (!rt::near(g, expected, 3)) {
                    if (wrong++ == 0) {
                        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                                rt::str(g) + " want " + rt::str(expected);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first: " << first;
        got->release();
    }
    renderer.setBilinear(true);
}

// Nearly flat, enormous or far-away quads: the fixed-point walk must stay defined (the sanitizer
// build watches for overflow) and draw nothing outside the quad.
TEST_F(QuadTest, DegenerateQuadsStayInBounds) {
    struct Case {
        const char* name;
        float rotation, scaleX, scaleY, x, y;
        // The rest of the frame is not compared. This one corner tells whether a quad spilled
        // outside its shape or, when it is huge, failed to cover what it should.
        bool coversCorner;  // whether the frame's bottom-left corner is under the quad
    };
    const Case cases[] = {
        {"hair-thin and turned", 30, 1e-6f, 3, 32, 24, false},
        {"hair-thin and upright", 0, 3, 1e-6f, 32, 24, false},
        {"a million times too big", 20, 1e6f, 1e6f, 32, 24, true},
        {"far off the frame", 45, 2, 2, 1e7f, -1e7f, false},
    };
    eng::Texture2D* texture = sheet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const eng::AffineTransform world =
            eng::AffineTransform::makeScale(c.scaleX, c.scaleY)
                .concat(eng::AffineTransform::makeRotationDegrees(c.rotation))
                .concat(eng::AffineTransform::makeTranslation(c.x, c.y));
        renderer.beginFrame();
        renderer.clearTarget(kBackground);
        renderer.drawTexture(*texture, eng::Rect(0, 0, 9, 7), eng::Rect(-4.5f, -3.5f, 9, 7), world,
                             eng::Color4B(255, 255, 255, 255), eng::QuadOptions());
        renderer.endFrame();
        // frame may still hold the picture of an earlier case, which must be released before the
        // pointer is replaced. at() then reads the new one.
        if (frame) {
            frame->release();
        }
        frame = renderer.readFrame();
        // Both sides are booleans: the corner must be background when the quad misses it and must
        // differ from background when the quad covers it.
        EXPECT_EQ(rt::near(at(1, 1), {kBackground.r, kBackground.g, kBackground.b, 255}),
                  !c.coversCorner);
    }
}

// Without a draw hook the Director still frames the scene: the frame is cleared first, so
// nothing of the last frame stays behind when a sprite moves.
TEST_F(QuadTest, DirectorDrawsWholeFramesWithoutAHook) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = eng::Scene::create();
    eng::Sprite* sprite = eng::Sprite::createWithTexture(rt::solidTexture(8, 8, 255, 0, 0, 255));
    sprite->setPosition(10, 24);
    scene->addChild(sprite);
    director->runWithScene(scene);
    director->setRenderer(&renderer);
    // The first step draws the sprite at x = 10. The second draws it at x = 50, where it spans 46
    // to 54 and no longer touches its old place.
    director->step(1.f / 60);
    sprite->setPosition(50, 24);
    director->step(1.f / 60);
    // The Director is a shared instance, so it must not keep pointing at this test's renderer once
    // the test is over.
    director->setRenderer(nullptr);
    frame = renderer.readFrame();
    EXPECT_TRUE(rt::near(at(50, 24), {255, 0, 0, 255}));
    EXPECT_TRUE(rt::near(at(10, 24), {0, 0, 0, 255}));  // cleared, not the old sprite
}

}  // namespace

// Translucent fills over a background that differs in every column: each covered pixel is the
// fill over what was there, the rest untouched, whatever the width (the vector loops and their
// tails) and wherever the rectangle meets the frame's edges.
TEST_F(QuadTest, TranslucentFillsBlendOverWhatIsThere) {
    struct Case {
        const char* name;
        eng::Color4B color;
        // The rectangle in world units, y upward. It may reach beyond the frame.
        float x, y, w, h;
    };
    // Widths of 1, 3, 9 and 37 leave different remainders for loops that handle several pixels at
    // once. The rectangle from (−5, −7) still covers the entire frame after clipping.
    const Case cases[] = {
        {"half black, most of the frame", {0, 0, 0, 128}, 3, 2, 37, 40},
        {"nearly clear white, three pixels wide", {255, 255, 255, 1}, 5, 5, 3, 9},
        {"nearly opaque, past every edge", {200, 100, 50, 254}, -5, -7, 80, 70},
        {"a quarter, one pixel wide", {10, 220, 130, 77}, 63, 0, 1, 48},
        {"a third, eight and one wide", {90, 30, 250, 85}, 20, 10, 9, 3},
    };
    // Within 64 columns red climbs to 252 and green falls to 66 without wrapping, so a fill that
    // is read or written a column off gives a visibly different result.
    auto backdrop = [](int x) {
        return eng::Color4B(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(255 - x * 3),
                            static_cast<uint8_t>((x * 37) & 0xff), 255);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.beginFrame();
        // The stripes cover every pixel with opaque colour, which is why no clear is needed before
        // them.
        for (int x = 0; x < kW; ++x) {
            renderer.drawSolidRect(eng::Rect(float(x), 0, 1, float(kH)),
                                   eng::AffineTransform::IDENTITY, backdrop(x));
        }
        renderer.drawSolidRect(eng::Rect(c.x, c.y, c.w, c.h), eng::AffineTransform::IDENTITY,
                               c.color);
        renderer.endFrame();
        eng::Image* got = renderer.readFrame();
        const double alpha = c.color.a / 255.0;
        int wrong = 0;
        std::string first;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const eng::Color4B d = backdrop(x);
                // Image rows run down and world y runs up: row 0 has its centre at y = 47.5 and
                // row 47 at 0.5.
                const double wy = kH - 1 - y + 0.5;  // world y of the pixel's centre
                // Rectangle edges are whole numbers and pixel centres lie at halves, so no centre
                // ever falls on an edge.
                const bool inside =
                    x + 0.5 > c.x && x + 0.5 < c.x + c.w && wy > c.y && wy < c.y + c.h;
                // The fill colour is not premultiplied, so it is weighted by alpha here. Half
                // black over 200 gives 200 × 127/255 ≈ 99.6, which rounds to 100.
                auto blend = [&](uint8_t s, uint8_t under) {
                    return inside ? int(std::lround(s * alpha + under * (1 - alpha))) : int(under);
                };
                const rt::Rgba expected{blend(c.color.r, d.r), blend(c.color.g, d.g),
                                        blend(c.color.b, d.b), 255};
                const rt::Rgba g = rt::unpack(got->getPixel(x, y));
                // A difference of 1 is allowed for rounding, tighter than in the textured test
                // because nothing is sampled here.
                if (!rt::near(g, expected, 1)) {
                    if (wrong++ == 0) {
                        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") got " +
                                rt::str(g) + " want " + rt::str(expected);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first: " << first;
        got->release();
    }
}
