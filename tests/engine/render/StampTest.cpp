// Brush stamps: a run of copies of one sprite drawn into a render target in one request must
// look like the same copies drawn one sprite at a time, whichever way the renderer takes
// (whole-run compositing for white brush tips, copy by copy for anything else).

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/Raster.h"

namespace {

// Targets in this file are this many units and pixels at once. Stamps are placed with y upwards
// while getPixel() counts rows from the top, so a stamp at height y is looked up at row kH − y.
constexpr int kW = 96;
constexpr int kH = 64;

// A soft round brush tip: white, opaque in the middle, fading out just inside its square.
eng::Texture2D* softDisc(int side, bool white = true) {
    std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
    // Both the centre of the square and its half width, so that r below is 0 in the middle and 1
    // where the disc would touch the sides.
    const double c = side / 2.0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Distances are taken from pixel centres, hence the 0.5. That keeps the disc
            // symmetrical for an even side.
            const double r = std::hypot(x + 0.5 - c, y + 0.5 - c) / c;
            // Alpha is full up to r = 0.6 and then falls in a straight line to 0 at 0.95: at r =
            // 0.775 it is 0.175 / 0.35 = 0.5. Beyond 0.95 the formula turns negative and is held
            // at 0.
            const double a = r < 0.6 ? 1.0 : std::max(0.0, (0.95 - r) / 0.35);
            uint8_t* p = &px[(static_cast<size_t>(y) * side + x) * 4];
            p[0] = 255;
            // Without `white`, green changes across and blue changes down, so a picture that is
            // mirrored or drawn as a plain mask gives other colours. For the side of 16 used here
            // the values stay within a byte, 40 to 130 and 200 down to 125.
            p[1] = white ? 255 : static_cast<uint8_t>(40 + 6 * x);
            p[2] = white ? 255 : static_cast<uint8_t>(200 - 5 * y);
            p[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
    }
    auto* image = new eng::Image();
    image->initWithRawData(px.data(), side, side);
    auto* texture = new eng::Texture2D();
    texture->initWithImage(*image);
    // Gives back the reference from new, once the texture has been made from the image. The
    // texture itself is autoreleased, so a caller who wants it for longer has to hold it, as a
    // sprite does.
    image->release();
    texture->autorelease();
    return texture;
}

// Points every `step` units from `from` towards `to`, like a brush stroke.
std::vector<eng::Vec2> line(eng::Vec2 from, eng::Vec2 to, float step) {
    std::vector<eng::Vec2> points;
    const float d = from.distance(to);
    // The end point is left out: a length of 10 with a step of 3 gives points at 0, 3, 6 and 9.
    // Equal ends give no points, and the division by d is then never reached. The step must be
    // positive or the loop would not end.
    for (float i = 0; i < d; i += step) {
        points.push_back(from + (to - from) * (i / d));
    }
    return points;
}

// The reference: one short-lived sprite per point, each drawn on its own.
void stampOneByOne(eng::RenderTexture* target, eng::Sprite* brush,
                   const std::vector<eng::Vec2>& points) {
    target->begin();
    for (const eng::Vec2& p : points) {
        // Made from the brush's frame and not from its whole texture, so a brush that shows part
        // of a sheet would be copied with that part.
        eng::Sprite* copy = eng::Sprite::createWithSpriteFrame(brush->getSpriteFrame());
        // Everything a case sets on its brush is carried over by hand from here on. A case that
        // sets something further, such as a vertical flip, needs it copied here too, or the two
        // pictures would differ for a reason that has nothing to do with stamps.
        copy->setScaleX(brush->getScaleX());
        copy->setScaleY(brush->getScaleY());
        copy->setRotation(brush->getRotation());
        copy->setFlippedX(brush->isFlippedX());
        copy->setBlendMode(brush->getBlendMode());
        copy->setColor(brush->getColor());
        copy->setOpacity(brush->getOpacity());
        copy->setPosition(p);
        target->drawNode(copy);
    }
    target->end();
}

// How far two pictures are apart, channel by channel on premultiplied values (so the colour of
// a nearly transparent pixel does not count for more than it shows).
struct Difference {
    // The largest gap found in one channel of one pixel, in levels from 0 to 255. `mean` averages
    // over all pixels the gap of each pixel's worst channel.
    int worst = 0;
    double mean = 0;
};

// Both targets must have the same size, as the loops take their limits from the first. The images
// that newImage() returns belong to the caller and are released at the end.
Difference compare(eng::RenderTexture* a, eng::RenderTexture* b) {
    eng::Image* ia = a->newImage();
    eng::Image* ib = b->newImage();
    Difference d;
    long total = 0;
    // At alpha 5, straight reds of 200 and 100 become 3 and 1, so a gap of 100 levels that hardly
    // shows counts as 2.
    auto premul = [](const rt::Rgba& c, int channel) { return channel * c.a / 255; };
    for (int y = 0; y < ia->getHeight(); ++y) {
        for (int x = 0; x < ia->getWidth(); ++x) {
            const rt::Rgba pa = rt::unpack(ia->getPixel(x, y));
            const rt::Rgba pb = rt::unpack(ib->getPixel(x, y));
            // Alpha is compared as it stands, because it is not scaled by anything. The largest of
            // the four gaps counts for the pixel, so errors in different channels do not add up.
            const int diff =
                std::max({std::abs(premul(pa, pa.r) - premul(pb, pb.r)),
                          std::abs(premul(pa, pa.g) - premul(pb, pb.g)),
                          std::abs(premul(pa, pa.b) - premul(pb, pb.b)), std::abs(pa.a - pb.a)});
            d.worst = std::max(d.worst, diff);
            total += diff;
        }
    }
    d.mean = double(total) / (ia->getWidth() * ia->getHeight());
    ia->release();
    ib->release();
    return d;
}

class StampTest : public rt::RenderTest {
protected:
    // Each call gives a new target filled with one colour, transparent unless told otherwise. A
    // reference and a run made with the same fill start out from equal pixels, so what differs
    // afterwards comes from the stamping.
    eng::RenderTexture* target(const eng::Color4B& fill = eng::Color4B(0, 0, 0, 0)) {
        eng::RenderTexture* t = eng::RenderTexture::create(kW, kH);
        t->clear(fill.r / 255.f, fill.g / 255.f, fill.b / 255.f, fill.a / 255.f);
        return t;
    }
};

// One brush, the ground it paints on and the places it is stamped at. Both ways of drawing get the
// same values, and `tolerance` bounds the worst gap between their results.
struct StampCase {
    const char* name;
    int side;
    bool white;
    float scale;
    float rotation;
    bool flipped;
    eng::Color3B tint;
    uint8_t opacity;
    eng::BlendMode blend;
    eng::Color4B underneath;
    std::vector<eng::Vec2> points;
    // Whole runs put copies on the nearest quarter pixel and round once instead of once per
    // copy: soft edges move by a few levels, nothing else does.
    int tolerance;
};

TEST_F(StampTest, RunsLookLikeOneSpritePerPoint) {
    const eng::Color4B clear(0, 0, 0, 0);
    const eng::Color4B paper(250, 240, 200, 255);
    const StampCase cases[] = {
        {"opaque pen along a diagonal",
         16,
         true,
         1.f,
         0.f,
         false,
         {255, 0, 0},
         255,
         eng::BlendMode::Normal,
         clear,
         line({10, 10}, {85, 55}, 1.f),
         32},
        {"faint outline, many overlaps",
         24,
         true,
         1.f,
         0.f,
         false,
         {0, 0, 255},
         5,
         eng::BlendMode::Normal,
         clear,
         line({80, 50}, {12, 14}, 1.f),
         32},
        {"half-transparent pen on whole pixels",
         16,
         true,
         1.f,
         0.f,
         false,
         {20, 160, 60},
         128,
         eng::BlendMode::Normal,
         paper,
         line({5, 32}, {90, 32}, 1.f),
         3},
        {"small chalk every unit",
         16,
         true,
         0.2f,
         0.f,
         false,
         {250, 250, 250},
         255,
         eng::BlendMode::Normal,
         paper,
         line({3, 60}, {93, 3}, 1.f),
         32},
        {"large, turned and flipped brush",
         16,
         true,
         2.5f,
         30.f,
         true,
         {200, 100, 0},
         200,
         eng::BlendMode::Normal,
         clear,
         line({20, 32}, {70, 40}, 5.f),
         32},
        {"copies cut by every edge",
         24,
         true,
         1.f,
         0.f,
         false,
         {90, 0, 160},
         180,
         eng::BlendMode::Normal,
         clear,
         {{-4, 30}, {50, -3}, {99, 32}, {40, 66}, {0, 0}, {96, 64}, {48, 32}},
         32},
        {"coloured picture, copy by copy",
         16,
         false,
         1.f,
         0.f,
         false,
         {255, 255, 255},
         255,
         eng::BlendMode::Normal,
         clear,
         line({10, 50}, {80, 10}, 3.f),
         0},
        {"additive glow, copy by copy",
         16,
         true,
         1.f,
         0.f,
         false,
         {40, 20, 10},
         255,
         eng::BlendMode::Additive,
         paper,
         line({10, 10}, {80, 50}, 4.f),
         0},
        {"one copy is drawn as it is",
         16,
         true,
         1.f,
         0.f,
         false,
         {255, 0, 0},
         77,
         eng::BlendMode::Normal,
         clear,
         {{30.3f, 20.6f}},
         0},
    };
    // Opaque pens, faint ones and cut-off copies are allowed up to 32 levels, as their points may
    // fall between quarter pixels. The pen on whole pixels is not moved at all, so it gets only 3
    // for rounding. The cases drawn copy by copy must match exactly.
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Sprite* brush = eng::Sprite::createWithTexture(softDisc(c.side, c.white));
        brush->setScale(c.scale);
        brush->setRotation(c.rotation);
        brush->setFlippedX(c.flipped);
        brush->setColor(c.tint);
        brush->setOpacity(c.opacity);
        brush->setBlendMode(c.blend);
        brush->setPosition(500, 500);  // its own place does not count
        eng::RenderTexture* reference = target(c.underneath);
        eng::RenderTexture* run = target(c.underneath);
        // The reference only reads the brush, so the run below starts from the same settings. Each
        // way draws into its own target, so neither sees the other's pixels.
        stampOneByOne(reference, brush, c.points);
        run->drawStamps(brush, c.points);
        const Difference d = compare(reference, run);
        EXPECT_LE(d.worst, c.tolerance);
        // A bound of 32 on the worst pixel alone would let a whole stroke be off by that much. The
        // mean over all 6144 pixels keeps such gaps to a few edge pixels.
        EXPECT_LE(d.mean, c.tolerance == 0 ? 0.0 : 1.0);
    }
}

TEST_F(StampTest, ManyFaintCopiesBuildUpAsTheyWouldOneByOne) {
    // 24 copies of alpha 5 on one spot: 1 − (250/255)^24 of full opacity.
    eng::Sprite* brush = eng::Sprite::createWithTexture(rt::solidTexture(8, 8, 255, 255, 255, 255));
    brush->setColor(eng::Color3B(0, 0, 255));
    brush->setOpacity(5);
    eng::RenderTexture* run = target();
    // All 24 points are the same, so every copy covers the same 8 × 8 square, from 36 to 44
    // across, and the probed pixel lies well inside it.
    run->drawStamps(brush, std::vector<eng::Vec2>(24, eng::Vec2(40, 30)));
    eng::Image* image = run->newImage();
    const rt::Rgba centre = rt::unpack(image->getPixel(40, kH - 30));
    image->release();
    // Each copy leaves 250/255 of what was there, so 24 of them leave about 0.622 and alpha comes
    // to 255 × 0.378, rounded to 96. Simply adding the alphas would give 120, far outside the
    // slack of 2.
    const int expected = static_cast<int>(std::lround(255 * (1 - std::pow(250.0 / 255.0, 24))));
    EXPECT_NEAR(centre.a, expected, 2);
    EXPECT_EQ(centre.b, 255);  // straight colour read back: pure blue
}

TEST_F(StampTest, PlacementsAreKeptPerBrushSizeAndOpacity) {
    // The same picture at another opacity or size must not reuse what was prepared before.
    eng::Sprite* brush = eng::Sprite::createWithTexture(softDisc(16));
    const std::vector<eng::Vec2> points = line({10, 10}, {80, 50}, 1.f);
    // Back to the first after three others (kept), then after four more (replaced meanwhile).
    const std::pair<float, uint8_t> settings[] = {{1.f, 255}, {1.f, 60},  {0.5f, 60},
                                                  {1.f, 255}, {0.6f, 60}, {0.7f, 60},
                                                  {0.8f, 60}, {0.9f, 60}, {1.f, 255}};
    // One sprite goes through all the settings, so only its scale and opacity can tell the
    // renderer that a prepared tip no longer fits. The reference draws every copy as a sprite of
    // its own and shows what each setting should look like.
    for (const auto& s : settings) {
        SCOPED_TRACE(std::to_string(s.first) + " / " + std::to_string(s.second));
        brush->setScale(s.first);
        brush->setOpacity(s.second);
        // New targets for every setting, since strokes from the previous round would cover up a
        // difference.
        eng::RenderTexture* reference = target();
        eng::RenderTexture* run = target();
        stampOneByOne(reference, brush, points);
        run->drawStamps(brush, points);
        const Difference d = compare(reference, run);
        EXPECT_LE(d.worst, 32);
        EXPECT_LE(d.mean, 1.0);
    }
}

TEST_F(StampTest, StampsGoIntoTheInnermostOpenTargetAndSkipHiddenBrushes) {
    eng::Sprite* brush = eng::Sprite::createWithTexture(rt::solidTexture(4, 4, 255, 255, 255, 255));
    brush->setColor(eng::Color3B(255, 0, 0));
    eng::RenderTexture* outer = target();
    eng::RenderTexture* inner = target();
    // `outer` is already open when `inner` opens, so the request made on `outer` has to follow the
    // innermost target and not the object it is called on. The two are closed in the reverse
    // order.
    outer->begin();
    inner->begin();
    outer->drawStamps(brush, {{10, 10}, {20, 10}});  // lands in `inner`, the open one
    inner->end();
    outer->end();
    // Closing the inner target must not leave the outer one open, or later drawing would still go
    // into it.
    EXPECT_FALSE(outer->isDrawing());
    eng::Image* in = inner->newImage();
    eng::Image* out = outer->newImage();
    // The brush is 4 units wide and opaque, so this pixel is inside the first stamp and has to be
    // pure red without slack. The same pixel of the outer target has to be still empty.
    EXPECT_TRUE(rt::near(rt::unpack(in->getPixel(10, kH - 10)), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(rt::near(rt::unpack(out->getPixel(10, kH - 10)), {0, 0, 0, 0}, 0));
    in->release();
    out->release();

    eng::RenderTexture* hidden = target();
    brush->setVisible(false);
    // Both requests are valid calls that draw nothing: one brush is hidden, the other is null. The
    // single pixel read afterwards checks them together.
    hidden->drawStamps(brush, {{10, 10}, {20, 10}});
    hidden->drawStamps(nullptr, {{10, 10}});
    eng::Image* none = hidden->newImage();
    EXPECT_TRUE(rt::near(rt::unpack(none->getPixel(10, kH - 10)), {0, 0, 0, 0}, 0));
    none->release();
}

// The premultiplied pixels of a picture as they are kept (no rounding through straight colour).
std::vector<uint32_t> rawPixels(eng::RenderTexture* t) {
    // The image still belongs to the texture, so it is only read here and not released. The pixels
    // are copied out, which leaves the result valid when the target is drawn on again.
    pixman_image_t* image = t->getTexture()->getPixmanImage();
    const uint32_t* bits = pixman_image_get_data(image);
    // pixman gives the stride in bytes, and dividing by 4 turns it into 32-bit pixels. It may be
    // larger than the width, so the rows are copied one at a time without their padding.
    const int stride = pixman_image_get_stride(image) / 4;
    const int w = pixman_image_get_width(image), h = pixman_image_get_height(image);
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y) {
        out.insert(out.end(), bits + static_cast<size_t>(y) * stride,
                   bits + static_cast<size_t>(y) * stride + w);
    }
    return out;
}

// No tolerance here: one limit of a single level holds for every case. That only works while the
// points stay on quarter pixels, because a point between them would be moved and its edges would
// change by more.
struct ExactRunCase {
    const char* name;
    int side;
    float scale;
    bool flipped;
    eng::Color3B tint;
    uint8_t opacity;
    eng::Color4B underneath;
    std::vector<eng::Vec2> points;  // on quarter pixels, where copies land as they are
};

TEST_F(StampTest, RunsComposeEveryCopyAsOneExactProduct) {
    // The reference, computed apart: each copy drawn alone gives its coverage; a pixel keeps
    // the product of what every copy leaves of it, the colour goes through the rest once.
    constexpr int w = 100, h = 80;  // several bands of rows, many columns of tiles
    // A fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937 random(11);
    // Draws a multiple of a quarter from 0 up to just below `most` and moves it down by 6. With
    // most = 112 that is −6 to 105.75, so a canvas 100 wide has copies over both of its sides.
    const auto quarter = [&](int most) { return float(int(random() % (most * 4))) / 4.f - 6.f; };
    std::vector<eng::Vec2> scattered, cluster, quarters;
    for (int i = 0; i < 300; ++i) {
        scattered.emplace_back(quarter(w + 12), quarter(h + 12));
    }
    for (int i = 0; i < 80; ++i) {
        // The two remainders repeat together after 35 copies, so the 80 points pile up on 35
        // places within little more than a pixel.
        cluster.emplace_back(40.f + float(i % 5) * 0.25f, 31.f + float(i % 7) * 0.25f);
    }
    for (int i = 0; i < 16; ++i) {
        // 5.25 and 3.75 move the fraction on by a quarter each time, so within four copies each
        // axis meets all four quarter positions, while the row of copies runs across most of the
        // canvas.
        quarters.emplace_back(8.f + 5.25f * float(i), 16.f + 3.75f * float(i));
    }
    const eng::Color4B clear(0, 0, 0, 0);
    const eng::Color4B paper(250, 240, 200, 255);
    const eng::Color4B haze(40, 80, 160, 90);
    const ExactRunCase cases[] = {
        {"small pen at every quarter, across tiles and bands",
         8,
         1.f,
         false,
         {255, 0, 0},
         255,
         paper,
         quarters},
        {"tip wider than a tile, scattered over every edge",
         24,
         1.f,
         false,
         {20, 160, 60},
         128,
         clear,
         scattered},
        {"faint copies piled on one spot", 16, 1.f, false, {0, 0, 255}, 5, haze, cluster},
        {"large flipped tip, opaque",
         16,
         2.5f,
         true,
         {200, 100, 0},
         255,
         paper,
         {{-10.f, 40.f}, {30.5f, 70.25f}, {60.75f, 39.5f}, {99.f, 85.f}, {50.f, 40.f}}},
        {"half-size tip cut by the corners",
         16,
         0.5f,
         false,
         {90, 0, 160},
         180,
         haze,
         {{0.f, 0.f}, {100.f, 80.f}, {-1.75f, 79.5f}, {99.25f, 0.5f}, {50.25f, 40.75f}}},
    };
    for (const ExactRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Sprite* brush = eng::Sprite::createWithTexture(softDisc(c.side));
        brush->setScale(c.scale);
        brush->setFlippedX(c.flipped);
        brush->setOpacity(c.opacity);
        eng::RenderTexture* alone = eng::RenderTexture::create(w, h);
        // What is left of the ground in each pixel, from 1 for untouched to 0 for fully covered.
        // It is kept in double so that the reference itself does not round after every copy.
        std::vector<double> left(static_cast<size_t>(w) * h, 1.0);
        for (const eng::Vec2& p : c.points) {
            // Cleared before every copy, otherwise alpha would hold the sum of the copies so far
            // and be multiplied in again and again.
            alone->clear(0, 0, 0, 0);
            brush->setPosition(p);
            alone->drawNode(brush);
            const std::vector<uint32_t> coverage = rawPixels(alone);
            for (size_t i = 0; i < left.size(); ++i) {
                // Alpha is the top byte and already includes the brush's opacity. Two copies of
                // alpha 128 leave 127/255 squared, about 0.25. The order of the copies does not
                // matter to a product.
                left[i] *= 1.0 - (coverage[i] >> 24) / 255.0;
            }
        }
        eng::RenderTexture* run = eng::RenderTexture::create(w, h);
        run->clear(c.underneath.r / 255.f, c.underneath.g / 255.f, c.underneath.b / 255.f,
                   c.underneath.a / 255.f);
        // Read back after the fill and not computed from the fill colour, because the run starts
        // from these premultiplied, already rounded values: haze's red of 40 at alpha 90 is kept
        // as about 14.
        const std::vector<uint32_t> under = rawPixels(run);
        // Set only now because the coverage above uses nothing but alpha, which a tint does not
        // change. It must come before the run, which takes its colour from the brush.
        brush->setColor(c.tint);
        run->drawStamps(brush, c.points);
        const std::vector<uint32_t> got = rawPixels(run);
        // In the order of the bytes from the lowest up, blue, green, red, alpha, so that index k
        // fits the shift by 8 × k below.
        const double colour[4] = {double(c.tint.b), double(c.tint.g), double(c.tint.r), 255.0};
        int worst = 0;
        size_t worstAt = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            for (int k = 0; k < 4; ++k) {
                // With a quarter of the ground left, a tint of 200 over 40 gives 200 × 0.75 + 40 ×
                // 0.25 = 160. Tint and ground are both premultiplied here, so alpha follows the
                // same formula with 255 as its colour.
                const double want =
                    colour[k] * (1 - left[i]) + double((under[i] >> (8 * k)) & 0xff) * left[i];
                const int diff = std::abs(int((got[i] >> (8 * k)) & 0xff) - int(std::lround(want)));
                if (diff > worst) {
                    worst = diff;
                    worstAt = i;
                }
            }
        }
        // A run that rounded after every copy would drift by more than this in the piled-up cases.
        // The worst pixel is named to show whether it lies at an edge of the canvas.
        EXPECT_LE(worst, 1) << "at pixel " << worstAt % w << ", " << worstAt / w;
    }
}

TEST(StampRaster, CoverOverMatchesItsFormulaInEveryLane) {
    // 8-pixel groups and the tail, transmittances from untouched to fully covered.
    const int n = 37;
    std::vector<uint16_t> left(n);
    std::vector<uint32_t> dst(n), want(n);
    for (int i = 0; i < n; ++i) {
        // The steps run from 0, fully covered, to 36 × 1811 = 65196, which still fits in 16 bits.
        // Index 5 is set to 65535 so that a wholly untouched pixel is among them.
        left[i] = i == 5 ? 65535 : static_cast<uint16_t>(i * 1811);
        // Every third pixel is empty and the others are opaque. The factor keeps each channel
        // below 256 for these indices, so no channel carries into the next and the pixels stay
        // valid premultiplied ones.
        dst[i] = i % 3 == 0 ? 0 : 0xff000000u | (i * 0x030507u);
    }
    const uint8_t r = 200, g = 30, b = 90;
    for (int i = 0; i < n; ++i) {
        // Brings the 16-bit value to 8 bits, as 65535 / 257 is exactly 255. For index 1, 1811 /
        // 257 is about 7.05 and becomes 7.
        const uint32_t q = static_cast<uint32_t>(std::lround(left[i] / 257.0 + 1e-9));
        const uint32_t channel[4] = {b, g, r, 255};
        uint32_t out = 0;
        for (int k = 0; k < 4; ++k) {
            // Adding 127 before the division rounds to the nearest level, where the plain division
            // would always round down.
            auto div255 = [](uint32_t x) { return (x + 127) / 255; };
            const uint32_t c =
                div255(channel[k] * (255 - q)) + div255(((dst[i] >> (8 * k)) & 0xff) * q);
            // The two products are rounded separately, so the sum is held at 255 to keep it from
            // spilling into the next channel's byte.
            out |= std::min<uint32_t>(c, 255) << (8 * k);
        }
        want[i] = out;
    }
    // Works in place, which is why `want` had to be computed from dst beforehand.
    eng::raster::coverOver(dst.data(), left.data(), n, r, g, b);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(int((dst[i] >> (8 * k)) & 0xff), int((want[i] >> (8 * k)) & 0xff), 1)
                << "pixel " << i << " channel " << k;
        }
    }
}

TEST(StampRaster, AttenuateLeavesUncoveredPixelsExactlyAndNeverReachesZero) {
    const int w = 21, h = 3;  // a 16-lane group and a tail
    // For `left`, 65535 means nothing is covered yet. For `coverage` the scale runs the other way,
    // with 0 for no cover, and row 0 keeps that value throughout.
    std::vector<uint16_t> left(w * h, 65535), coverage(w * h, 0);
    for (int x = 0; x < w; ++x) {
        coverage[w + x] = 65535;          // row 1 fully covered
        coverage[2 * w + x] = 128 * 257;  // row 2 about half
    }
    // Half cover takes about 16 rounds to bring 65535 down to 1. The many rounds after that would
    // show a value that wraps round to a high one, or a slow loss in the row that nothing covers.
    for (int round = 0; round < 300; ++round) {
        eng::raster::attenuate(left.data(), w, coverage.data(), w, w, h);
    }
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(left[x], 65535) << x;  // untouched, even after 300 rounds
        // Full cover stops at exactly 1 in the first 16 columns and in the last five alike, so the
        // group and the tail have to round in the same way.
        EXPECT_EQ(left[w + x], 1) << x;  // covered: one part in 65535 left, never wraps
        // For the half-covered row only an upper bound is asked, which is enough to catch a value
        // that stays too high or wraps.
        EXPECT_LE(left[2 * w + x], 1) << x;
    }
}

}  // namespace
