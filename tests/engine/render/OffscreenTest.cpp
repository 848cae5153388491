// Render targets, clipping, labels, particles, the lens grid and a screenshot.

#include <unistd.h>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

using rt::Rgba;

namespace {

// Each colour is red, green, blue, alpha. The checks expect kBlack where a frame pixel got no
// drawing and kClear where a pixel of a target cleared to zero did.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255}, kClear{0, 0, 0, 0};

class OffscreenTest : public rt::RenderTest {};

// The position is the block's lower-left corner with y up, so a block at y 4 with height 4 in a
// target 8 high fills the image's rows 0 to 3. Nothing here releases the layer, so callers pass it
// straight on.
eng::LayerColor* block(eng::Color4B c, float x, float y, float w, float h) {
    eng::LayerColor* l = eng::LayerColor::create(c, w, h);
    l->setPosition(x, y);
    return l;
}

TEST_F(OffscreenTest, RenderTargetsNestAndReadBackTopRowFirst) {
    // Drawing uses y up, while newImage() counts rows from the top unless told otherwise. The
    // pixel checks convert between the two: target height 8 puts y 0 to 4 in rows 4 to 7.
    eng::RenderTexture* outer = eng::RenderTexture::create(16, 8);
    eng::RenderTexture* inner = eng::RenderTexture::create(4, 4);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);

    outer->beginWithClear(0, 0, 0, 0);
    outer->drawNode(block({255, 0, 0, 255}, 0, 4, 8, 4));  // top-left quarter red
    // Ending the inner target must make the outer one current again; otherwise the sprite drawn a
    // few lines below would not reach the outer target.
    inner->beginWithClear(0, 1, 0, 1);                     // while outer is open
    inner->end();
    // A sprite is placed by its centre: 4 × 4 around (12, 2) covers x 10 to 14 and y 0 to 4, which
    // are rows 4 to 7. So (12, 6) is green and (12, 1) stays clear.
    inner->getSprite()->setPosition(12, 2);  // bottom-right, green
    outer->drawNode(inner->getSprite());
    outer->end();

    // newImage() hands over a reference that the caller must release, as is done for each image
    // read here.
    eng::Image* image = outer->newImage();
    EXPECT_EQ(image->getWidth(), 16);
    EXPECT_EQ(image->getHeight(), 8);
    EXPECT_TRUE(rt::near(rt::unpack(image->getPixel(1, 0)), kRed));  // first row = top
    EXPECT_TRUE(rt::near(rt::unpack(image->getPixel(1, 7)), kClear));
    EXPECT_TRUE(rt::near(rt::unpack(image->getPixel(12, 6)), kGreen));
    EXPECT_TRUE(rt::near(rt::unpack(image->getPixel(12, 1)), kClear));
    image->release();
    // Passing false leaves the rows in drawing order, so the red at y 4 to 8 now shows up in row 7
    // instead of row 0.
    eng::Image* raw = outer->newImage(false);
    EXPECT_TRUE(rt::near(rt::unpack(raw->getPixel(1, 7)), kRed));  // bottom row first
    raw->release();

    // A drawing made outside begin/end goes into the target itself; clear empties it.
    inner->clear(0, 0, 0, 0);
    // No beginWithClear() surrounds this call. The inner target was green until clear() emptied
    // it, so red at (2, 2) can only come from this drawing.
    inner->drawNode(block({255, 0, 0, 255}, 0, 0, 4, 4));
    eng::Image* redInner = inner->newImage();
    EXPECT_TRUE(rt::near(rt::unpack(redInner->getPixel(2, 2)), kRed));
    redInner->release();
    EXPECT_FALSE(outer->isDrawing());
}

// A target that an opaque picture covered whole is known opaque afterwards, so drawing it copies
// instead of blending; anything that may leave a pixel see-through must not claim that.
TEST_F(OffscreenTest, TargetsKnowWhenEveryPixelIsOpaque) {
    // Both textures have the same colour and differ only in alpha, so the expected result depends
    // on coverage and alpha alone.
    eng::Texture2D* opaque = rt::solidTexture(8, 8, 200, 100, 50, 255);
    eng::Texture2D* glass = rt::solidTexture(8, 8, 200, 100, 50, 128);
    const eng::Rect source(0, 0, 8, 8);
    // One drawTexture() call: the whole 8 × 8 source stretched to dest, with alpha multiplied in
    // through the tint.
    struct Draw {
        eng::Texture2D* texture;
        eng::Rect dest;  // target pixels, y up
        uint8_t alpha;
    };
    const eng::Rect whole(0, 0, 16, 16);
    // The last field is what isOpaque() must say. Glass over an opaque picture keeps it true,
    // since 128 over 255 still gives alpha 255; an opaque picture at alpha 200 over a clear target
    // does not. The magnified case runs from x -0.5 to 16.5 and y 0.25 to 17.25, so all pixel
    // centres, 0.5 to 15.5, lie inside although the edges are off the grid.
    const struct {
        const char* name;
        eng::Color4B clear;
        std::vector<Draw> draws;
        bool opaque;
    } cases[] = {
        {"an opaque picture over all of it", {0, 0, 0, 0}, {{opaque, whole, 255}}, true},
        {"the same, then glass over it",
         {0, 0, 0, 0},
         {{opaque, whole, 255}, {glass, whole, 255}},
         true},
        {"an opaque picture magnified over all of it",
         {0, 0, 0, 0},
         {{opaque, eng::Rect(-0.5f, 0.25f, 17, 17), 255}},
         true},
        {"cleared to an opaque colour", {10, 20, 30, 255}, {}, true},
        {"an opaque picture over part of it",
         {0, 0, 0, 0},
         {{opaque, eng::Rect(0, 0, 8, 16), 255}},
         false},
        {"an opaque picture, faded", {0, 0, 0, 0}, {{opaque, whole, 200}}, false},
        {"glass only", {0, 0, 0, 0}, {{glass, whole, 255}}, false},
    };
    // The claim has to hold both for a target drawn on its own and for one drawn between
    // beginFrame() and endFrame().
    for (const bool inFrame : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inFrame ? ", inside a frame" : ""));
            // Made with new and not autoreleased, so this loop owns it and releases it after the
            // check.
            auto* target = new eng::Texture2D();
            target->initWithSize(16, 16);
            if (inFrame) {
                renderer.beginFrame();
            }
            renderer.pushTarget(*target);
            renderer.clearTarget(c.clear);
            for (const Draw& d : c.draws) {
                renderer.drawTexture(*d.texture, source, d.dest, eng::AffineTransform::IDENTITY,
                                     eng::Color4B(255, 255, 255, d.alpha), eng::QuadOptions());
            }
            // The target is popped before the frame ends, and isOpaque() is asked only after both,
            // when the drawing is finished.
            renderer.popTarget();
            if (inFrame) {
                renderer.endFrame();
            }
            EXPECT_EQ(target->isOpaque(), c.opaque);
            target->release();
        }
    }
}

TEST_F(OffscreenTest, RenderTargetShowsInTheSceneCentredOnItsPosition) {
    eng::RenderTexture* target = eng::RenderTexture::create(10, 10);
    target->beginWithClear(1, 0, 0, 1);
    target->end();
    // Ten units around 20 span 15 to 25 on both axes: (16, 24) lies just inside the picture, (26,
    // 20) one unit outside it.
    target->setPosition(20, 20);
    root->addChild(target);
    draw();
    EXPECT_TRUE(rt::near(at(16, 24), kRed));
    EXPECT_TRUE(rt::near(at(26, 20), kBlack));
    // A relative name lands under the writable path.
    std::string dir = ::testing::TempDir();
    // The temporary directory may come with or without a closing slash, and the name below is
    // simply appended to it.
    if (dir.back() != '/') {
        dir += '/';
    }
    // The process id keeps test runs going on at the same time out of each other's directory.
    dir += "kv_offscreen_" + std::to_string(::getpid()) + "/";
    ASSERT_TRUE(eng::FileUtils::getInstance()->createDirectory(dir));
    // This must come before saveToFile(), which is given only a bare name. Reading back through
    // the full path then proves where the file went.
    eng::FileUtils::getInstance()->setWritablePath(dir);
    ASSERT_TRUE(target->saveToFile("target.png"));
    eng::Image back;
    EXPECT_TRUE(back.initWithFile(dir + "target.png"));
    EXPECT_EQ(back.getWidth(), 10);
    // The file goes first, because rmdir removes only an empty directory.
    std::remove((dir + "target.png").c_str());
    ::rmdir(dir.c_str());
}

// A picture of a density above one holds that many pixels a unit: nodes and stamps are placed
// in units and come out at the full density, and a frame of the same density shows each of its
// pixels as one frame pixel, not a magnified smaller picture.
TEST_F(OffscreenTest, ADenseTargetIsDrawnInUnitsAtItsOwnPixels) {
    // A frame of 32 × 24 pixels at two pixels a unit shows 16 × 12 units.
    setUpFrame(32, 24, 2.f);
    // 8 × 4 units at density 2 make 16 × 8 pixels, yet the sprite must still report 8 × 4, or the
    // scene would show it twice as large.
    eng::RenderTexture* target = eng::RenderTexture::create(eng::Size(8.f, 4.f), 2.f);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getTexture()->getPixelsWide(), 16);
    EXPECT_EQ(target->getTexture()->getPixelsHigh(), 8);
    EXPECT_EQ(target->getSprite()->getContentSize(), eng::Size(8.f, 4.f));

    eng::RenderTexture* plain = eng::RenderTexture::create(4, 4);
    eng::Sprite* dot = eng::Sprite::createWithTexture(rt::solidTexture(1, 1, 0, 255, 0, 255));
    target->beginWithClear(0, 0, 0, 0);
    // In pixels this is x 1 to 7 and y 4 to 8, so rows 0 to 3 from the top. That gives red at (1,
    // 0) and (6, 3), and clear at (0, 0), (7, 3) and (1, 4).
    target->drawNode(block({255, 0, 0, 255}, 0.5f, 2, 3, 2));  // a half unit in: one pixel
    // A target of density 1 is opened inside one of density 2. Each must draw at its own scale,
    // and the outer scale must be back for the stamps that follow.
    plain->beginWithClear(0, 0, 0, 0);                         // nested, a pixel a unit
    plain->drawNode(block({255, 0, 0, 255}, 0, 0, 2, 4));
    plain->end();
    // The first stamp covers 5.5 to 6.5 by 0.5 to 1.5 units, which is pixels 11 and 12 in rows 5
    // and 6. The second, around (7, 3), covers pixels 13 and 14 in rows 1 and 2.
    target->drawStamps(dot, {{6.f, 1.f}, {7.f, 3.f}});  // one unit each, at their centres
    target->end();

    eng::Image* image = target->newImage();  // first row = top
    // The points sit in pairs on both sides of an edge, so a shape that is shifted or scaled by
    // one pixel fails.
    const struct {
        int x, y;
        Rgba want;
    } pixels[] = {{0, 0, kClear},  {1, 0, kRed},    {6, 3, kRed},    {7, 3, kClear},
                  {1, 4, kClear},  {11, 5, kGreen}, {12, 6, kGreen}, {10, 6, kClear},
                  {14, 1, kGreen}, {15, 1, kClear}, {13, 3, kClear}};
    for (const auto& p : pixels) {
        EXPECT_TRUE(rt::near(rt::unpack(image->getPixel(p.x, p.y)), p.want))
            << p.x << "," << p.y << " is " << rt::str(rt::unpack(image->getPixel(p.x, p.y)));
    }
    image->release();
    eng::Image* small = plain->newImage();
    // The block is 2 units wide and the density is 1, so columns 0 and 1 are red and column 2 is
    // clear. At the outer density column 2 would be red too.
    EXPECT_TRUE(rt::near(rt::unpack(small->getPixel(1, 1)), kRed));
    EXPECT_TRUE(rt::near(rt::unpack(small->getPixel(2, 1)), kClear));
    small->release();

    // Shown at the frame's density, pixel for pixel.
    target->setPosition(4, 2);
    // Centred on (4, 2), the picture fills units 0 to 8 by 0 to 4, the lower left of the frame.
    // Its row y is therefore frame row 24 - 8 + y.
    root->addChild(target);
    draw();
    image = target->newImage();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // The low byte is the alpha. Where it is zero the frame's black background must show
            // through instead of the picture's own value.
            const Rgba want =
                image->getPixel(x, y) & 0xff ? rt::unpack(image->getPixel(x, y)) : kBlack;
            const Rgba got = rt::unpack(frame->getPixel(x, 24 - 8 + y));
            EXPECT_TRUE(rt::near(got, want, 2)) << x << "," << y << " is " << rt::str(got);
        }
    }
    image->release();

    // Sizes and densities that cannot be a picture are refused with a line each.
    const size_t lines = logLines.size();
    // The refused values are a zero density, a negative one, a width of 2,000,000 pixels, and a
    // width of 0.2 × 2 = 0.4, less than one pixel.
    EXPECT_EQ(eng::RenderTexture::create(eng::Size(8.f, 4.f), 0.f), nullptr);
    EXPECT_EQ(eng::RenderTexture::create(eng::Size(8.f, 4.f), -1.f), nullptr);
    EXPECT_EQ(eng::RenderTexture::create(eng::Size(1e6f, 4.f), 2.f), nullptr);
    EXPECT_EQ(eng::RenderTexture::create(eng::Size(0.2f, 4.f), 2.f), nullptr);
    // Exactly one line for each of the four refusals; the count is relative because earlier lines
    // are kept.
    EXPECT_EQ(logLines.size(), lines + 4);
}

TEST_F(OffscreenTest, ClippingShowsContentOnlyWhereStencilAlphaIsAboveTheThreshold) {
    // A stencil of four 4-unit columns with alpha 0, 100, 200, 255.
    std::vector<uint8_t> px(16 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &px[(y * 16 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // x / 4 picks the column: x 0 to 3 gets alpha 0, 4 to 7 gets 100, 8 to 11 gets 200 and
            // 12 to 15 gets 255.
            p[3] = static_cast<uint8_t>(std::array<int, 4>{0, 100, 200, 255}[x / 4]);
        }
    }
    eng::Image image;
    image.initWithRawData(px.data(), 16, 4);
    auto* texture = new eng::Texture2D();
    texture->initWithImage(image);
    texture->autorelease();

    struct Case {
        float threshold;
        bool inverted;
        bool shows[4];  // per column
    };
    // As fractions the column alphas are 0, 0.39, 0.78 and 1. A threshold of 0.5 keeps the last
    // two and 0.9 only the last. A threshold of 1 is a special case: it keeps whatever has any
    // alpha, not nothing. Inverting swaps the kept and the hidden columns.
    const Case cases[] = {
        {0.5f, false, {false, false, true, true}}, {0.05f, false, {false, true, true, true}},
        {1.f, false, {false, true, true, true}},   {0.9f, false, {false, false, false, true}},
        {0.5f, true, {true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threshold) + (c.inverted ? " inverted" : ""));
        root->removeAllChildren();
        eng::Sprite* stencil = eng::Sprite::createWithTexture(texture);
        stencil->setAnchorPoint({0, 0});
        // With its anchor at the corner and scale 2, the stencil spans x 16 to 48 and y 20 to 28.
        stencil->setPosition(16, 20);
        stencil->setScale(2);  // 32 × 8 units: columns of 8 units from x = 16
        eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->addChild(block({0, 255, 0, 255}, 0, 0, 64, 48));  // full-screen content
        root->addChild(clip);
        draw();
        for (int col = 0; col < 4; ++col) {
            // Samples x 20, 28, 36 and 44 at y 24, the middle of each column, well away from the
            // edges where neighbouring alphas could mix.
            const Rgba got = at(16 + col * 8 + 4, 24);
            EXPECT_TRUE(rt::near(got, c.shows[col] ? kGreen : kBlack))
                << "column " << col << " " << rt::str(got);
        }
        // Outside the stencil: nothing, or everything when inverted.
        EXPECT_TRUE(rt::near(at(4, 4), c.inverted ? kGreen : kBlack));
    }
}

TEST_F(OffscreenTest, LabelWrapsInsideItsBoxAndAlignsEachLine) {
    const std::string font = eng::Label::getDefaultFontPath();
    // Without a box the label takes its size from the text and stays on one line.
    eng::Label* one = eng::Label::createWithTTF("tip top", font, 8);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getLineCount(), 1);
    EXPECT_GT(one->getContentSize().width, 10.f);

    // Wrapping: the box keeps its size, the text takes several lines from the top down.
    eng::Label* wrapped = eng::Label::createWithTTF("wide words wrap in a box of sixty four", font,
                                                    8, eng::Size(64, 48));
    EXPECT_GE(wrapped->getLineCount(), 3);
    EXPECT_EQ(wrapped->getContentSize(), eng::Size(64, 48));
    wrapped->setAnchorPoint({0, 0});
    root->addChild(wrapped);
    draw();
    // Counts pixels with more than half red in the rows y0 up to but not including y1, with y up.
    // The added 0.5 samples the middle of a pixel.
    auto inkInRows = [&](int y0, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < 64; ++x) {
                ink += at(x + 0.5f, y + 0.5f).r > 128 ? 1 : 0;
            }
        }
        return ink;
    };
    // The box is 48 high and y points up, so the first line lies in the top strip, 40 to 48.
    EXPECT_GT(inkInRows(40, 48), 10);  // first line
    EXPECT_GT(inkInRows(24, 32), 10);  // a later line
    EXPECT_EQ(inkInRows(0, 8), 0);     // room left at the bottom

    // Alignment: one short word in a wide box.
    struct Case {
        eng::TextHAlignment align;
        float minCentre, maxCentre;  // middle of the ink, in units
    };
    const Case cases[] = {{eng::TextHAlignment::LEFT, 0, 10},
                          {eng::TextHAlignment::CENTER, 28, 36},
                          {eng::TextHAlignment::RIGHT, 54, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        root->removeAllChildren();
        eng::Label* label = eng::Label::createWithTTF("hi", font, 10, eng::Size(64, 16), c.align);
        label->setAnchorPoint({0, 0});
        root->addChild(label);
        draw();
        // The starting values are inverted, so the first ink pixel sets both. With no ink maxX
        // stays -1, which the assertion below catches before a centre is worked out.
        int minX = 64, maxX = -1;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (at(x + 0.5f, y + 0.5f).r > 128) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
            }
        }
        ASSERT_GE(maxX, 0) << "no ink";
        // The last ink column ends at maxX + 1. Ink in columns 28 to 35 gives (28 + 35 + 1) / 2 =
        // 32, the middle of the 64-unit box.
        const float centre = (minX + maxX + 1) * 0.5f;
        EXPECT_GE(centre, c.minCentre);
        EXPECT_LE(centre, c.maxCentre);
    }
}

TEST_F(OffscreenTest, MissingFontLogsOnceAndFallsBackToTheDefault) {
    // Drops whatever was logged before, so that the bounds below count only what creating this
    // label writes.
    logLines.clear();
    eng::Label* label = eng::Label::createWithTTF("Hi", "fonts/missing.ttf", 20);
    ASSERT_NE(label, nullptr);
    // The label reports the font it really uses, not the one it was asked for.
    EXPECT_EQ(label->getFontFile(), eng::Label::getDefaultFontPath());
    EXPECT_GE(logLines.size(), 1u);
    EXPECT_LE(logLines.size(), 2u);  // the missing file, then the fallback
    label->setPosition(32, 24);
    label->setTextColor({0, 255, 0, 255});
    root->addChild(label);
    draw();
    int ink = 0;
    for (int y = 10; y < 38; ++y) {
        for (int x = 10; x < 54; ++x) {
            // The text is green, so green is the channel counted. The drawn ink proves that the
            // fallback font works and is not just named.
            ink += at(x, y).g > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 20);
}

// Runs a fresh emitter for a number of frames and returns its particles' positions in their stored
// order. A failed load gives an empty list, which the caller must rule out, since two empty lists
// would compare equal.
std::vector<eng::Vec2> runSparks(uint32_t seed, int frames) {
    // The generator is shared, so it is seeded before the emitter exists; whatever the emitter
    // draws from it then starts at the same point.
    eng::Random::seed(seed);
    eng::ParticleSystemQuad* sparks = eng::ParticleSystemQuad::create("sparks.plist");
    std::vector<eng::Vec2> positions;
    if (!sparks) {
        return positions;
    }
    for (int i = 0; i < frames; ++i) {
        // A fixed step keeps the runs comparable, as real frame times would change the result.
        sparks->update(1.f / 60.f);
    }
    for (const auto& p : sparks->getParticles()) {
        positions.push_back(p.position);
    }
    return positions;
}

TEST_F(OffscreenTest, ParticlesRepeatWithTheSameSeedAndRemoveThemselvesWhenDone) {
    const auto a = runSparks(7, 20);
    const auto b = runSparks(7, 20);
    const auto c = runSparks(8, 20);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]);
    }
    // A different count already proves a difference. Only with equal counts does the loop run, so
    // c is never read past its end.
    bool differs = c.size() != a.size();
    for (size_t i = 0; !differs && i < a.size(); ++i) {
        differs = !(a[i] == c[i]);
    }
    EXPECT_TRUE(differs);

    // Placed where the file says, drawn additively, gone after duration + longest life.
    eng::Scene* scene = eng::Scene::create();
    eng::ParticleSystemQuad* sparks = eng::ParticleSystemQuad::create("sparks.plist");
    EXPECT_EQ(sparks->getPosition(), eng::Vec2(32, 24));
    EXPECT_EQ(sparks->getConfig().blend, eng::BlendMode::Additive);
    // Must be set before the emitter finishes, or it would stay in the scene with no particles.
    sparks->setAutoRemoveOnFinish(true);
    scene->addChild(sparks);
    eng::Director::getInstance()->runWithScene(scene);
    // Twelve steps are 0.2 seconds, when the emitter is still attached and has live particles. The
    // 60 further steps bring it to 1.2 seconds.
    for (int i = 0; i < 12; ++i) {
        eng::Director::getInstance()->step(1.f / 60.f);
    }
    EXPECT_EQ(sparks->getParent(), scene);
    EXPECT_GT(sparks->getParticleCount(), 0);
    for (int i = 0; i < 60; ++i) {
        eng::Director::getInstance()->step(1.f / 60.f);
    }
    // Only the scene is asked here: once removed, the emitter may be gone, so its pointer must not
    // be used.
    EXPECT_TRUE(scene->getChildren().empty());
}

TEST_F(OffscreenTest, MalformedParticleFileGivesNullAndOneLine) {
    logLines.clear();
    // Loading fails as a whole and gives null instead of an emitter with defaults, and the single
    // log line must name the entry at fault.
    EXPECT_EQ(eng::ParticleSystemQuad::create("bad_particles.plist"), nullptr);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("life"), std::string::npos);
}

// Numbers no emitter can use are refused by name, never cast: a format of 3e9, NaN, infinity.
TEST_F(OffscreenTest, ParticleNumbersOutOfEveryRangeAreRefusedByName) {
    const struct {
        const char* entries;
        const char* named;  // in the log line; nullptr: accepted
    } cases[] = {
        {"<key>format</key><real>1</real>", nullptr},
        {"<key>format</key><real>3e9</real>", "format"},
        {"<key>format</key><real>1.5</real>", "format"},
        {"<key>format</key><real>-3e9</real>", "format"},
        {"<key>totalParticles</key><real>nan</real>", "totalParticles"},
        {"<key>totalParticles</key><real>3e9</real>", "totalParticles"},
        {"<key>life</key><real>nan</real>", "life"},
        {"<key>speed</key><real>inf</real>", "speed"},
        {"<key>speed</key><real>1e300</real>", "speed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        // Adds a usable life unless the case brings its own, so each dictionary has exactly one
        // and the tested entry is the only odd one.
        const std::string life = std::string(c.entries).find("life") == std::string::npos
                                     ? "<key>life</key><real>1</real>"
                                     : "";
        const std::string plist = "<plist><dict>" + life + c.entries + "</dict></plist>";
        // The values go through the real parser as text, so nan, inf and 1e300 reach parseConfig()
        // as they would from a file.
        const eng::ValueMap map =
            eng::FileUtils::getInstance()->getValueMapFromString(plist, "particles");
        logLines.clear();
        eng::ParticleSystemQuad::Config config;
        const bool ok = eng::ParticleSystemQuad::parseConfig(map, "particles", config);
        EXPECT_EQ(ok, c.named == nullptr);
        if (c.named != nullptr) {
            ASSERT_EQ(logLines.size(), 1u);
            // The name is looked for with its quotes, so a log line that merely contains the word
            // somewhere does not pass.
            EXPECT_NE(logLines[0].find(std::string("\"") + c.named + "\""), std::string::npos)
                << logLines[0];
        }
    }
}

TEST_F(OffscreenTest, LensKeepsItsCentrePixelAndBendsAroundIt) {
    // Vertical stripes, 2 units wide, alternating red and green.
    std::vector<uint8_t> px(64 * 48 * 4);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = &px[(y * 64 + x) * 4];
            // Columns 0 and 1 are green, 2 and 3 red, and so on. With stripes this narrow even a
            // small sideways shift changes pixels.
            p[0] = (x / 2) % 2 ? 255 : 0;
            p[1] = (x / 2) % 2 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    }
    eng::Image image;
    image.initWithRawData(px.data(), 64, 48);
    auto* texture = new eng::Texture2D();
    texture->initWithImage(image);
    texture->autorelease();
    eng::Sprite* background = eng::Sprite::createWithTexture(texture);
    background->setPosition(32, 24);
    eng::NodeGrid* grid = eng::NodeGrid::create();
    grid->setTarget(background);
    root->addChild(grid);
    draw();
    // Taken with the grid in place but before the lens starts, so later differences come from the
    // lens alone. The image is owned here and released at the end.
    eng::Image* flat = renderer.readFrame();

    // The 32 × 24 cells over 64 × 48 units are 2 units each, so vertex (16, 12) lies at (32, 24),
    // the lens centre.
    eng::Lens3D* lens = eng::Lens3D::create(2.f, eng::Size(32, 24), eng::Vec2(32, 24), 12);
    lens->setLensEffect(0.9f);
    lens->setConcave(true);
    lens->startWithTarget(grid);
    // A step of zero is enough to move the vertices; without it the following draw would have no
    // bent grid to show.
    lens->update(0.f);
    EXPECT_TRUE(grid->isGridActive());
    draw();
    // The vertex under the centre does not move; vertices inside the radius do.
    EXPECT_EQ(grid->getVertex(16, 12), grid->getOriginalVertex(16, 12));
    // Vertex (18, 12) is at (36, 24), 4 units from the centre and inside the radius of 12. Vertex
    // (0, 0) is 40 units away and must stay put.
    EXPECT_NE(grid->getVertex(18, 12), grid->getOriginalVertex(18, 12));
    EXPECT_EQ(grid->getVertex(0, 0), grid->getOriginalVertex(0, 0));
    EXPECT_TRUE(rt::near(rt::unpack(frame->getPixel(32, 48 - 1 - 24)),
                         rt::unpack(flat->getPixel(32, 48 - 1 - 24)), 40));
    // Counts changes along 20 pixels of a row just above the centre. More than three must differ,
    // which shows that the moved vertices reach the picture.
    int changedNear = 0;
    for (int x = 24; x < 44; ++x) {
        changedNear += frame->getPixel(x, 22) != flat->getPixel(x, 22) ? 1 : 0;
    }
    EXPECT_GT(changedNear, 3);
    EXPECT_EQ(frame->getPixel(2, 2), flat->getPixel(2, 2));  // far away: untouched
    flat->release();
}

TEST_F(OffscreenTest, ScreenshotOfAMixedScene) {
    // At two pixels a unit this frame shows 120 × 80 units, which the background block fills
    // completely.
    setUpFrame(240, 160, 2.f);
    root->addChild(block({40, 90, 160, 255}, 0, 0, 120, 80));  // background
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(rt::quadrantTexture());
        // The three sprites stand at x 20, 40 and 60, turned by 0, 30 and 60 degrees, with green
        // at 255, 175 and 95.
        s->setPosition(20.f + i * 20, 55);
        s->setScale(2);
        s->setRotation(30.f * i);
        s->setColor(eng::Color3B(255, 255 - 80 * i, 255));
        root->addChild(s);
    }
    eng::Sprite* stencil =
        eng::Sprite::createWithTexture(rt::solidTexture(16, 16, 255, 255, 255, 255));
    // Turned by 45 degrees, the square becomes a diamond reaching about 11 units from (95, 55),
    // and the yellow content shows only there.
    stencil->setPosition(95, 55);
    stencil->setRotation(45);
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->addChild(block({255, 200, 0, 255}, 0, 0, 120, 80));
    root->addChild(clip);
    eng::Label* label = eng::Label::createWithTTF("Kids Vet", eng::Label::getDefaultFontPath(), 12);
    label->setPosition(60, 20);
    root->addChild(label);
    eng::Random::seed(3);
    eng::ParticleSystemQuad* sparks = eng::ParticleSystemQuad::create("sparks.plist");
    // Replaces the position that the file gave.
    sparks->setPosition(60, 40);
    for (int i = 0; i < 20; ++i) {
        // Twenty steps are a third of a second, so there are particles to draw in the single frame
        // taken.
        sparks->update(1.f / 60.f);
    }
    root->addChild(sparks);
    draw();
    const std::string path = "render_screenshot.png";
    ASSERT_TRUE(renderer.saveFrame(path));
    eng::Image shot;
    ASSERT_TRUE(shot.initWithFile("./" + path));
    EXPECT_EQ(shot.getWidth(), 240);
    EXPECT_EQ(shot.getHeight(), 160);
    // Pixel (230, 150) is near unit (115, 5), a corner with only background. Pixel (190, 50) is
    // near (95, 55), the middle of the diamond.
    EXPECT_TRUE(rt::near(rt::unpack(shot.getPixel(230, 150)), {40, 90, 160, 255}));
    EXPECT_TRUE(rt::near(rt::unpack(shot.getPixel(190, 50)), {255, 200, 0, 255}));  // in the window
    std::remove(path.c_str());  // a relative path lands wherever the test runs
}

}  // namespace
