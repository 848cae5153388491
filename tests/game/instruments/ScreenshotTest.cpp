// Pictures of the instruments and the bandaging at two frame sizes, for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "Classes/layers/BoneBreakTreatLayer.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/Magnify.h"
#include "Classes/views/Xray.h"
#include "engine/render/Render.h"
#include "tests/game/instruments/InstrumentFixture.h"

using namespace instrumenttest;

namespace {

// One frame size to take the pictures at. The suffix ends both the picture's file name and the
// test's name.
struct Frame {
    float width;
    float height;
    const char* suffix;
};

// Pixels are packed with red in the top byte and alpha in the lowest, which is ignored. 0xC83C3CFF
// is (200, 60, 60) and counts as red.
bool isRed(uint32_t rgba) {
    const int r = static_cast<int>(rgba >> 24), g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff;
    return r > 180 && g < 110 && b < 110;
}
// Near white in all three channels: (220, 220, 220) passes, (255, 255, 200) does not.
bool isBright(uint32_t rgba) {
    const int r = static_cast<int>(rgba >> 24), g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff;
    return r > 215 && g > 215 && b > 215;
}
// The reading's bubble ("106°F" on salmon).
bool isSalmon(uint32_t rgba) {
    // The upper limits on green and blue keep white and pale pixels out: (240, 120, 100) passes,
    // (255, 240, 235) does not.
    const int r = static_cast<int>(rgba >> 24), g = (rgba >> 16) & 0xff, b = (rgba >> 8) & 0xff;
    return r > 225 && g > 85 && g < 150 && b > 70 && b < 140;
}

// Shots for review, each checked where it matters: what shows in the plate's window, in the
// glass, in the reading's bubble, on the leg.
class PixelShotTest : public InstrumentTest {
protected:
    // Writes the shot and keeps its picture for share().
    void keepShot(const std::string& name) {
        // shoot comes first because it creates m_pShots, which grab is then called on.
        const std::string path = shoot(name);
        ASSERT_FALSE(path.empty()) << name;
        frame.reset(m_pShots->grab());
        ASSERT_TRUE(frame && frame->isValid());
    }
    // Share of the last shot's pixels inside `box` (world units) for which `match` holds.
    double share(const eng::Rect& box, bool (*match)(uint32_t)) const {
        // The corners are sorted after the conversion, since the frame's y axis may run the other
        // way, and then clamped to the picture. With 200 matches among 4000 pixels the result is
        // 0.05; a box that covers no pixel gives 0 instead of a division by zero.
        const eng::Vec2 a = driver->toFrame(box.origin);
        const eng::Vec2 b =
            driver->toFrame(box.origin + eng::Vec2(box.size.width, box.size.height));
        const int x0 = std::max(0, static_cast<int>(std::min(a.x, b.x)));
        const int x1 = std::min(frame->getWidth(), static_cast<int>(std::max(a.x, b.x)));
        const int y0 = std::max(0, static_cast<int>(std::min(a.y, b.y)));
        const int y1 = std::min(frame->getHeight(), static_cast<int>(std::max(a.y, b.y)));
        int hits = 0, all = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                hits += match(frame->getPixel(x, y)) ? 1 : 0;
                ++all;
            }
        }
        return all > 0 ? static_cast<double>(hits) / all : 0.0;
    }
    // What shows of the x-ray pet: the stencil's part behind the plate.
    eng::Rect plateWindow() const {
        // The overlap of mask and plate. A mask from x 100 to 300 and a plate from 150 to 273 give
        // a window 123 wide; where they do not meet, the size is held at 0 instead of going
        // negative.
        const eng::Rect mask = worldBox(m_pXrayMask, m_pXray->getClippingNode());
        const eng::Rect plate = collisionWorld(m_pXrayTool);
        const float x0 = std::max(mask.getMinX(), plate.getMinX());
        const float x1 = std::min(mask.getMaxX(), plate.getMaxX());
        const float y0 = std::max(mask.getMinY(), plate.getMinY());
        const float y1 = std::min(mask.getMaxY(), plate.getMaxY());
        return eng::Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    // The node's box on screen, in world units; a clipping node's stencil has no parent and
    // is placed by its clipping node.
    static eng::Rect worldBox(const eng::Node* node, const eng::Node* clipping = nullptr) {
        // A bounding box is in the parent's coordinates, so the parent's transform takes it to the
        // world. For a node without a parent, the clipping node must be passed.
        const eng::Node* parent = node->getParent() != nullptr ? node->getParent() : clipping;
        return parent->getNodeToWorldTransform().apply(node->getBoundingBox());
    }
    // Images are reference counted, so the smart pointer gives its reference back instead of
    // deleting.
    struct Release {
        void operator()(eng::Image* image) const {
            if (image != nullptr) {
                image->release();
            }
        }
    };
    std::unique_ptr<eng::Image, Release> frame;
};

class InstrumentShotTest : public PixelShotTest, public ::testing::WithParamInterface<Frame> {
protected:
    // The suffix keeps the runs at the two frame sizes from writing over each other's pictures.
    void expectShot(const std::string& name) { keepShot(name + "_" + GetParam().suffix); }
};

}  // namespace

TEST_P(InstrumentShotTest, XrayOverTheSkeleton) {
    buildStage(MODEL_DOG1, INJURE_BONE_BREAK, 0, GetParam().width, GetParam().height);
    expectShot("instruments_start");
    // Held 60 left of and 60 above the second bone, with the finger still down for the picture.
    pressAndDragTo(m_pXrayTool, areaCentre("duangu2") + eng::Vec2(-60, 60));
    expectShot("xray_skeleton");
    const eng::Rect window = plateWindow();
    // The plate shows bones, and no break where there is none.
    EXPECT_GT(share(window, isBright), 0.05);
    EXPECT_LT(share(window, isRed), 0.005);
    // Undoes the offset while changing bones: duangu2 + (-60, 60) plus this delta is exactly
    // duangu1, the bone that index 0 breaks.
    moveBy(areaCentre("duangu1") - areaCentre("duangu2") + eng::Vec2(60, -60));
    lift();
    driver->advance(1.0f);
    expectShot("xray_broken_bone");
    const eng::Rect found = plateWindow();
    EXPECT_GT(share(found, isBright), 0.05);
    EXPECT_GT(share(found, isRed), 0.05) << "the break's red mark in the window";
}

TEST_P(InstrumentShotTest, MagnifierOverThePet) {
    buildStage(MODEL_CAT2, INJURE_RASH, 0, GetParam().width, GetParam().height);
    pressAndDragTo(m_pMagnifierTool, areaCentre("kouchou") + eng::Vec2(0, 40));
    expectShot("magnifier_face");
    // Worked out anew at each call, because the mask moves with the glass between the two checks.
    const auto glass = [this] {
        return worldBox(m_pMagnify->getMask(), m_pMagnify->getClippingNode());
    };
    EXPECT_LT(share(glass(), isRed), 0.005) << "a clean face";
    // The glass was held 40 above the face, so taking 40 off again brings it right onto the rash.
    moveBy(areaCentre("rash") - areaCentre("kouchou") - eng::Vec2(0, 40));
    lift();
    driver->advance(1.0f);
    expectShot("magnifier_rash");
    EXPECT_GT(share(glass(), isRed), 0.02) << "the rash's red spots, enlarged";
}

TEST_P(InstrumentShotTest, ThermometerReading) {
    buildStage(MODEL_DOG2, INJURE_FEVER, 0, GetParam().width, GetParam().height);
    expectShot("thermometer_before");
    const eng::Rect all(eng::Vec2::ZERO, eng::Director::getInstance()->getVisibleSize());
    // Some salmon may be in the scene already, so the check is on the increase: one more hundredth
    // of the screen, about 7270 pixels at 1136 by 640.
    const double before = share(all, isSalmon);
    dropOn(m_pThermometerTool, areaCentre("kouchou"));
    driver->advance(1.5f);  // the reading has popped up
    expectShot("thermometer_106f");
    EXPECT_GT(share(all, isSalmon), before + 0.01) << "the reading's bubble";
}

TEST_P(InstrumentShotTest, Bandaging) {
    buildStage(MODEL_CAT1, INJURE_BONE_BREAK, 0, GetParam().width, GetParam().height);
    auto* treat = BoneBreakTreatLayer::create(m_pPet);
    // The pet is at 100, so this layer lands at 110: over the pet, under the tools at 199.
    m_pStage->addChild(treat, m_pPet->getLocalZOrder() + 10);
    driver->stepFrame();
    // Takes the tray's first child as the bandage roll. The cast is unchecked, so the order of the
    // tray's children matters here.
    auto* roll = static_cast<kids::KDTargetRectSprite*>(treat->m_pTray->getChildren()[0]);
    pressAndDragTo(roll, areaCentre("duangu1") + eng::Vec2(120, 120));
    expectShot("bandage_marker");
    const eng::Rect leg = InjureManger::getInstance()->getBoneRects().at("duangu1");
    // Measured while the roll is still held 120 off in both directions, so this is the leg before
    // treatment. The move below cancels that offset and brings the roll onto the leg.
    const double bare = share(leg, isBright);
    moveBy(eng::Vec2(-120, -120));
    lift();
    driver->advance(1.2f);
    expectShot("bandage_leg");
    EXPECT_GT(share(leg, isBright), bare + 0.2) << "the white bandage round the leg";
}

INSTANTIATE_TEST_SUITE_P(Frames, InstrumentShotTest,
                         ::testing::Values(Frame{1136, 640, "1136x640"},
                                           Frame{1920, 1080, "1920x1080"}),
                         [](const ::testing::TestParamInfo<Frame>& info) {
                             // Becomes part of the test's name, where GoogleTest accepts letters,
                             // digits and underscores.
                             return std::string(info.param.suffix);
                         });

// The found break of every pet, where the plate settles.
class BrokenBoneShotTest : public PixelShotTest, public ::testing::WithParamInterface<int> {};

// The parameter is the pet's number, cast to ModelName. Both checks look at the plate window after
// a second has passed, when the plate has come to rest.
TEST_P(BrokenBoneShotTest, BreakShowsInThePlateWindow) {
    buildStage(static_cast<ModelName>(GetParam()), INJURE_BONE_BREAK, 0);
    pressAndDragTo(m_pXrayTool, areaCentre("duangu1"));
    lift();
    driver->advance(1.0f);
    keepShot("xray_found_pet" + std::to_string(GetParam()));
    EXPECT_GT(share(plateWindow(), isBright), 0.05) << "the bones";
    EXPECT_GT(share(plateWindow(), isRed), 0.05) << "the break's red mark";
}

INSTANTIATE_TEST_SUITE_P(Pets, BrokenBoneShotTest, ::testing::Values(0, 1, 2, 3));
