// The fever treatment on every pet: red ears, the injection-point marker, one injection at
// the pet's own offset, and the cure when the injection has played.
#include "Classes/DesignSpace.h"
#include "Classes/layers/FeverTreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"
#include "tests/game/treatments/TreatmentFixture.h"

namespace treattest {
namespace {

struct FeverCase {
    ModelName model;
    eng::Vec2 offset;  // of the injection from the screen's centre
};

class FeverTest : public TreatmentTest, public ::testing::WithParamInterface<FeverCase> {
protected:
    FeverTreatLayer* fever() { return static_cast<FeverTreatLayer*>(m_screen); }
    eng::Rect spot() { return InjureManger::getInstance()->getBoneRect("dazhen"); }
    // The injection armatures on the screen.
    std::vector<eng::Armature*> injections() {
        std::vector<eng::Armature*> out;
        for (eng::Node* child : m_screen->getChildren()) {
            if (auto* a = dynamic_cast<eng::Armature*>(child)) {
                out.push_back(a);
            }
        }
        return out;
    }
};

TEST_P(FeverTest, OneInjectionAtThePetsOffsetCuresTheFeverOnce) {
    const FeverCase c = GetParam();
    open(c.model, INJURE_FEVER);
    eng::Bone* ears = m_model->getArmature()->getBone("ear red");
    ASSERT_NE(ears, nullptr);
    EXPECT_EQ(ears->getDisplayIndex(), 0);
    kids::KDTargetRectSprite* syringe = fever()->getSyringe();
    ASSERT_NE(syringe, nullptr);
    EXPECT_EQ(m_screen->getChildByName("tip"), nullptr);

    // Released beside the injection point: back to the tray, marker shown once.
    const eng::Vec2 start = syringe->getPosition();
    dragTo(shelltest::worldCentre(syringe),
           aimAt(syringe, centreOf(spot()) + eng::Vec2(0, spot().size.height + 60)), 8);
    driver->advance(0.3f);
    EXPECT_EQ(syringe->getPosition(), start);
    EXPECT_TRUE(syringe->isVisible());
    eng::Node* tip = m_screen->getChildByName("tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getPosition(), centreOf(spot()));
    EXPECT_TRUE(injections().empty());

    // On the point: the syringe goes and the injection plays on the pet.
    dragTo(shelltest::worldCentre(syringe), aimAt(syringe, centreOf(spot())), 8);
    EXPECT_EQ(countSteps("marker_added"), 1);
    EXPECT_FALSE(syringe->isVisible());
    ASSERT_EQ(injections().size(), 1u);
    eng::Armature* injection = injections().front();
    EXPECT_EQ(injection->getLocalZOrder(), 400);
    EXPECT_EQ(injection->getPosition(),
              eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2) + c.offset);
    EXPECT_EQ(injection->getAnimation()->getCurrentMovementID(), "needle");
    EXPECT_EQ(countSteps("injection_played"), 1);

    // The hidden syringe released on the point again while the injection plays: nothing.
    driver->advance(0.3f);
    dragTo(shelltest::worldCentre(syringe), aimAt(syringe, centreOf(spot())), 8);
    EXPECT_EQ(injections().size(), 1u);
    EXPECT_EQ(countSteps("injection_played"), 1);
    EXPECT_EQ(m_cures, 0);
    EXPECT_NE(m_screen->m_pTray, nullptr);

    for (int i = 0; i < 300 && m_cures == 0; ++i) {
        driver->stepFrame();
    }
    driver->stepFrames(6);
    EXPECT_TRUE(injections().empty());
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(m_curedKinds, std::vector<int>{INJURE_FEVER});
    EXPECT_EQ(m_screen->m_pTray, nullptr);
    // Well again: the injection mark and the red ears fade out.
    ASSERT_EQ(m_screen->getChildByName("tip"), tip);
    EXPECT_LT(tip->getDisplayedOpacity(), 255) << "fading";
    EXPECT_GE(ears->getDisplayIndex(), 0);
    driver->advance(FeverTreatLayer::kCureFadeSeconds + 0.1f);
    EXPECT_EQ(m_screen->getChildByName("tip"), nullptr);
    EXPECT_LT(ears->getDisplayIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pets, FeverTest,
                         ::testing::Values(FeverCase{MODEL_DOG1, eng::Vec2(-80, 0)},
                                           FeverCase{MODEL_CAT2, eng::Vec2(13, -25)},
                                           FeverCase{MODEL_DOG2, eng::Vec2(0, -30)},
                                           FeverCase{MODEL_CAT1, eng::Vec2(0, 10)}),
                         [](const ::testing::TestParamInfo<FeverCase>& info) {
                             return modelName(info.param.model);
                         });

}  // namespace
}  // namespace treattest
