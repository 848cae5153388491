// Pictures of the instruments and the bandaging at two frame sizes, for review.
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/layers/BoneBreakTreatLayer.h"
#include "Classes/model/ModelLayer.h"
#include "engine/render/Render.h"
#include "tests/game/instruments/InstrumentFixture.h"

using namespace instrumenttest;

namespace {

// The suffix ends up in the picture's name and in the test's name. It must therefore differ
// between frames and hold only characters that gtest allows in names.
struct Frame {
    float width;
    float height;
    const char* suffix;
};

class InstrumentShotTest : public InstrumentTest, public ::testing::WithParamInterface<Frame> {
protected:
    // A missing picture ends this helper only, and the test goes on to its next shot. The size
    // limit tells a drawn scene from a nearly empty frame, which would compress to a much smaller
    // file.
    void expectShot(const std::string& name) {
        const std::string path = shoot(name + "_" + GetParam().suffix);
        ASSERT_FALSE(path.empty()) << name;
        EXPECT_GT(std::filesystem::file_size(path), 10000u) << path;
    }
};

}  // namespace

TEST_P(InstrumentShotTest, XrayOverTheSkeleton) {
    buildStage(MODEL_DOG1, INJURE_BONE_BREAK, 0, GetParam().width, GetParam().height);
    expectShot("instruments_start");
    pressAndDragTo(m_pXrayTool, areaCentre("duangu2") + eng::Vec2(-60, 60));
    expectShot("xray_skeleton");
    // The (60, -60) undoes the (-60, 60) of the first drag, so the plate's collision centre ends
    // exactly on duangu1.
    moveBy(areaCentre("duangu1") - areaCentre("duangu2") + eng::Vec2(60, -60));
    lift();
    driver->advance(1.0f);
    expectShot("xray_broken_bone");
}

TEST_P(InstrumentShotTest, MagnifierOverThePet) {
    buildStage(MODEL_CAT2, INJURE_RASH, 0, GetParam().width, GetParam().height);
    pressAndDragTo(m_pMagnifierTool, areaCentre("kouchou") + eng::Vec2(0, 40));
    expectShot("magnifier_face");
    // Taking away the 40 added in the first drag puts the collision centre right on the rash.
    moveBy(areaCentre("rash") - areaCentre("kouchou") - eng::Vec2(0, 40));
    lift();
    driver->advance(1.0f);
    expectShot("magnifier_rash");
}

TEST_P(InstrumentShotTest, ThermometerReading) {
    buildStage(MODEL_DOG2, INJURE_FEVER, 0, GetParam().width, GetParam().height);
    dropOn(m_pThermometerTool, areaCentre("kouchou"));
    driver->advance(1.5f);  // the reading has popped up
    expectShot("thermometer_106f");
}

TEST_P(InstrumentShotTest, Bandaging) {
    buildStage(MODEL_CAT1, INJURE_BONE_BREAK, 0, GetParam().width, GetParam().height);
    auto* treat = BoneBreakTreatLayer::create(m_pPet);
    // The pet was added at 100, so this layer lies at 110, over the pet and under the tool layers
    // at 199.
    m_pStage->addChild(treat, m_pPet->getLocalZOrder() + 10);
    driver->stepFrame();
    // The cast is unchecked and relies on the tray's first child being a KDTargetRectSprite.
    auto* roll = static_cast<kids::KDTargetRectSprite*>(treat->m_pTray->getChildren()[0]);
    pressAndDragTo(roll, areaCentre("duangu1") + eng::Vec2(120, 120));
    // Taken with the finger still down and the roll 120 off in both directions; the next move
    // closes that gap before the lift.
    expectShot("bandage_marker");
    moveBy(eng::Vec2(-120, -120));
    lift();
    driver->advance(1.2f);
    expectShot("bandage_leg");
}

INSTANTIATE_TEST_SUITE_P(Frames, InstrumentShotTest,
                         ::testing::Values(Frame{1136, 640, "1136x640"},
                                           Frame{1920, 1080, "1920x1080"}),
                         [](const ::testing::TestParamInfo<Frame>& info) {
                             return std::string(info.param.suffix);
                         });

// The found break of every pet, where the plate settles.
class BrokenBoneShotTest : public InstrumentTest, public ::testing::WithParamInterface<int> {};

// The parameter is cast straight to ModelName and also numbers the picture, so the files run from
// xray_found_pet0 to xray_found_pet3. Only the writing of the picture is checked here.
TEST_P(BrokenBoneShotTest, BreakShowsInThePlateWindow) {
    buildStage(static_cast<ModelName>(GetParam()), INJURE_BONE_BREAK, 0);
    pressAndDragTo(m_pXrayTool, areaCentre("duangu1"));
    lift();
    driver->advance(1.0f);
    const std::string path = shoot("xray_found_pet" + std::to_string(GetParam()));
    EXPECT_FALSE(path.empty());
}

INSTANTIATE_TEST_SUITE_P(Pets, BrokenBoneShotTest, ::testing::Values(0, 1, 2, 3));
