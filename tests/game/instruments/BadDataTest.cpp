// Broken resources in place of the instruments' and the bandaging's own: one log line each,
// and the visit goes on.
#include <gtest/gtest.h>

#include "Classes/layers/BoneBreakTreatLayer.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/Magnify.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/game/instruments/InstrumentFixture.h"

using namespace instrumenttest;

namespace {

// Each test builds its stage with the real resources and only then calls breakResources(), so what
// fails is a file loaded during the action under test. The log must name the file, and the game
// state must show that the visit can go on.
class BadDataTest : public InstrumentTest {
protected:
    // Puts the broken files in front of the real ones.
    void breakResources() {
        eng::FileUtils::getInstance()->addSearchPath(std::string(KV_TEST_FIXTURES) + "/broken",
                                                     true);
        // Paths already looked up would otherwise still lead to the real files.
        eng::FileUtils::getInstance()->purgeCachedEntries();
        // From here countLog() sees only lines written after the switch, not those of building the
        // stage.
        logLines.clear();
    }
};

}  // namespace

TEST_F(BadDataTest, CorruptReadingShowsNothingAndTheThermometerGoesBack) {
    buildStage(MODEL_DOG1, INJURE_FEVER);
    breakResources();
    dropOn(m_pThermometerTool, areaCentre("kouchou"));
    driver->advance(3.0f);
    EXPECT_EQ(countLog("TMX0815_thermometer.ExportJson"), 1);
    EXPECT_TRUE(events("thermometer_reading").empty());
    EXPECT_EQ(m_iThermometerFound, 0);
    EXPECT_EQ(m_pThermometerTool->getPosition(), m_pThermometerTool->getStartLocation());
}

TEST_F(BadDataTest, BandagingWithoutItsAnimationStillEndsTheTreatment) {
    buildStage(MODEL_DOG1, INJURE_BONE_BREAK);
    breakResources();
    auto* treat = BoneBreakTreatLayer::create(m_pPet);
    int cured = 0;
    treat->m_cureCallback = [&cured]() { ++cured; };
    m_pStage->addChild(treat, 110);
    driver->stepFrame();
    auto* roll = static_cast<kids::KDTargetRectSprite*>(treat->m_pTray->getChildren()[0]);
    dropOn(roll, areaCentre("duangu1"));
    // The callback fires although no animation can play to its end, so the cure may not depend on
    // a movement's completion alone.
    EXPECT_EQ(cured, 1);
    EXPECT_EQ(treat->m_pTray, nullptr);
    EXPECT_GE(countLog("dog2_tools"), 1);
    EXPECT_EQ(countLog("no bandaging animation"), 1);
}

TEST_F(BadDataTest, BadBreathFoundWithoutItsPuff) {
    buildStage(MODEL_DOG2, INJURE_HALITOSIS);
    breakResources();
    pressAndDragTo(m_pMagnifierTool, areaCentre("kouchou"));
    lift();
    driver->advance(1.0f);
    // The find counts even though the particle file cannot be used: the puff is decoration, the
    // report is not.
    EXPECT_EQ(m_iMagnifyFound, 1);
    EXPECT_GE(countLog("kouchou.plist"), 1);
}

TEST_F(BadDataTest, MagnifierWithoutItsMaskShowsNoLens) {
    buildStage(MODEL_CAT2, INJURE_RASH);
    breakResources();
    Magnify* magnify = Magnify::create();
    ASSERT_NE(magnify, nullptr);
    EXPECT_EQ(magnify->getMask(), nullptr);
    EXPECT_GE(countLog("magnifying_glass_mask.png"), 1);
    magnify->setContentNode(eng::Layer::create());
    magnify->paint(eng::Vec2(100, 100));  // no mask to move; nothing breaks
    // The content must still follow the lens point when there is no mask to move along with it.
    EXPECT_EQ(magnify->getContentNode()->getPosition(), eng::Vec2(100, 100));
}
