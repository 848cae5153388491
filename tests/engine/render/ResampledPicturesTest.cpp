// A picture drawn at a scale other than one texel a pixel is resampled once for its placement
// and then copied or blended from what was kept. Frames drawn that way must show the pixels of a
// renderer that filters every picture on every frame, to within one level, whatever the
// picture's scale, turn, tint, fade, blending, mirroring or place, and in frames redrawn in part.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/ResampledPictures.h"

namespace {

constexpr int kW = 120;
constexpr int kH = 90;
constexpr float kScale = 1.6875f;  // a 1920 × 1080 window over the design size

class ResampledPicturesTest : public rt::RenderTest {
protected:
    void SetUp() override {
        rt::RenderTest::SetUp();
        setUpFrame(kW, kH, kScale);
        filtered.setFrameFromView();
        filtered.setClearColor(eng::Color4B(20, 40, 60, 255));
        renderer.setClearColor(eng::Color4B(20, 40, 60, 255));
        filtered.setKeepResampled(false);
    }

    // The frame of a renderer that filters every picture every time.
    std::vector<uint32_t> filteredFrame() {
        filtered.renderScene(root);
        eng::Image* image = filtered.readFrame();
        std::vector<uint32_t> out = rt::pixelsOf(*image);
        image->release();
        return out;
    }
    std::vector<uint32_t> keptFrame() {
        draw();
        return rt::pixelsOf(*frame);
    }

    eng::CairoRenderer filtered;
};

TEST_F(ResampledPicturesTest, KeptPicturesDrawTheFilteredPixels) {
    struct Case {
        const char* name;
        bool opaque;
        float scaleX, scaleY, rotation;
        eng::Color3B tint;
        uint8_t opacity;
        bool additive, flipX, flipY;
        float x, y;  // design units
    };
    const eng::Color3B white(255, 255, 255);
    const Case cases[] = {
        {"magnified", false, 1.0f, 1.0f, 0, white, 255, false, false, false, 30.3f, 25.1f},
        {"shrunk", false, 0.53f, 0.61f, 0, white, 255, false, false, false, 40.7f, 30.2f},
        {"opaque, magnified", true, 1.3f, 1.1f, 0, white, 255, false, false, false, 35.5f, 27.7f},
        {"turned", false, 0.9f, 0.9f, 27.f, white, 255, false, false, false, 36.2f, 26.9f},
        {"opaque, turned", true, 0.8f, 1.2f, -61.f, white, 255, false, false, false, 35.f, 26.f},
        {"tinted", false, 0.7f, 0.7f, 0, eng::Color3B(230, 120, 40), 255, false, false, false,
         33.1f, 24.4f},
        {"faded", true, 0.7f, 0.9f, 0, white, 140, false, false, false, 33.6f, 28.2f},
        {"added", false, 1.1f, 0.8f, 12.f, eng::Color3B(90, 200, 255), 200, true, false, false,
         31.f, 25.f},
        {"mirrored", false, 0.75f, 0.75f, 0, white, 255, false, true, true, 36.9f, 27.3f},
        {"past the edges", true, 2.5f, 2.2f, 0, white, 255, false, false, false, 12.f, 47.f},
    };
    eng::Texture2D* art = rt::noiseTexture(37, 29, 777);
    eng::Texture2D* opaqueArt = rt::noiseTexture(37, 29, 777, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        eng::Sprite* under = eng::Sprite::createWithTexture(opaqueArt);  // something to blend onto
        under->setPosition(35.f, 26.f);
        under->setScale(1.9f);
        root->addChild(under);
        eng::Sprite* s = eng::Sprite::createWithTexture(c.opaque ? opaqueArt : art);
        s->setPosition(c.x, c.y);
        s->setScaleX(c.scaleX);
        s->setScaleY(c.scaleY);
        s->setRotation(c.rotation);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        if (c.additive) {
            s->setBlendMode(eng::BlendMode::Additive);
        }
        root->addChild(s);
        renderer.setPartialRedraw(false);
        const std::vector<uint32_t> want = filteredFrame();
        keptFrame();  // asked for once: filtered
        const size_t before = renderer.getResampledBytes();
        const std::vector<uint32_t> got = keptFrame();  // asked for again: resampled and kept
        EXPECT_GT(renderer.getResampledBytes(), before) << "nothing was kept";
        std::string where;
        EXPECT_LE(rt::worstDifference(got, want, kW, where), 1) << "at " << where;
        const std::vector<uint32_t> again = keptFrame();  // drawn from what was kept
        EXPECT_EQ(again, got);
    }
}

TEST_F(ResampledPicturesTest, PartlyRedrawnFramesDrawTheFilteredPixels) {
    // A still background and picture kept, a small sprite moving over them: the partial frames
    // redraw the kept pictures through a clip.
    eng::Texture2D* art = rt::noiseTexture(37, 29, 777);
    eng::Texture2D* opaqueArt = rt::noiseTexture(37, 29, 777, true);
    eng::Sprite* back = eng::Sprite::createWithTexture(opaqueArt);
    back->setPosition(35.f, 26.f);
    back->setScale(2.3f);
    root->addChild(back);
    eng::Sprite* still = eng::Sprite::createWithTexture(art);
    still->setPosition(30.4f, 22.9f);
    still->setRotation(15.f);
    root->addChild(still);
    eng::Sprite* moving = eng::Sprite::createWithTexture(art);
    moving->setScale(0.3f);
    root->addChild(moving);
    for (int i = 0; i < 8; ++i) {
        moving->setPosition(20.f + i * 3.7f, 20.f + (i % 3) * 4.1f);
        const std::vector<uint32_t> want = filteredFrame();
        const std::vector<uint32_t> got = keptFrame();
        if (i > 1) {
            EXPECT_FALSE(renderer.wasFullRedraw()) << "frame " << i;
        }
        std::string where;
        EXPECT_LE(rt::worstDifference(got, want, kW, where), 1) << "frame " << i << " at " << where;
    }
    EXPECT_GT(renderer.getResampledBytes(), 0u);
}

TEST_F(ResampledPicturesTest, ChangedPicturesAreResampledAnew) {
    // A drawn target shown magnified, kept, then drawn into: the frame shows the new pixels.
    auto* target = eng::RenderTexture::create(30, 20);
    target->setScale(1.3f);
    target->setPosition(35.f, 26.f);
    root->addChild(target);
    renderer.setPartialRedraw(false);
    const auto paint = [&](uint8_t r, uint8_t g, uint8_t b) {
        target->beginWithClear(r / 255.f, g / 255.f, b / 255.f, 1.f);
        target->end();
    };
    paint(200, 30, 30);
    keptFrame();
    keptFrame();
    EXPECT_TRUE(rt::near(at(35.f, 26.f), {200, 30, 30, 255}, 1));
    paint(30, 200, 30);
    EXPECT_TRUE(rt::near(at(35.f, 26.f), {200, 30, 30, 255}, 1));  // the frame not drawn yet
    keptFrame();
    EXPECT_TRUE(rt::near(at(35.f, 26.f), {30, 200, 30, 255}, 1)) << rt::str(at(35.f, 26.f));
}

TEST(ResampledPictureBudget, AScreenTooLargeForTheBudgetKeepsWhatFitsInsteadOfRemakingAll) {
    // Three pictures a frame, room for two: the two kept stay kept, the third is drawn
    // directly every frame; nothing is made anew once the frames settle.
    eng::ResampledPictures kept;
    kept.setBudget(2 * 10 * 10 * 4);
    int made = 0;
    const auto ask = [&](uint32_t generation) {
        eng::ResampledPictures::Key key;
        key.generation = generation;
        key.width = 10;
        key.height = 10;
        return kept.find(key, [&](eng::ResampledPictures::Picture& p) {
            ++made;
            std::fill(p.pixels.begin(), p.pixels.end(), 0xff808080u);
            p.opaque = true;
        });
    };
    int direct = 0;
    for (int frame = 0; frame < 6; ++frame) {
        kept.nextFrame(90);
        const int madeBefore = made;
        direct = 0;
        for (uint32_t g : {1u, 2u, 3u}) {
            direct += ask(g) == nullptr ? 1 : 0;
        }
        if (frame >= 2) {
            EXPECT_EQ(made, madeBefore) << "frame " << frame << " made pictures anew";
        }
    }
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(kept.bytes(), size_t(2 * 10 * 10 * 4));
    // A picture no longer shown gives its room to a new one.
    for (int frame = 0; frame < 3; ++frame) {
        kept.nextFrame(90);
        ask(1);
        ask(4);
    }
    EXPECT_NE(ask(4), nullptr);
}

}  // namespace
