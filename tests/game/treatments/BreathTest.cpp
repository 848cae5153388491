// The bad-breath treatment on the dogs (cats never have it): only move steps over the stains
// count, five opacity units each whatever the stroke's speed, and the fiftieth ends the
// treatment under the brushing finger.
#include "Classes/layers/HalitosisTreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "tests/game/treatments/TreatmentFixture.h"

namespace treattest {
namespace {

class BreathTest : public TreatmentTest, public ::testing::WithParamInterface<ModelName> {
protected:
    HalitosisTreatLayer* breath() { return static_cast<HalitosisTreatLayer*>(m_screen); }
    // The stains' rectangle in world space.
    eng::Rect stains() {
        eng::Sprite* s = breath()->getStain();
        return eng::Rect(s->convertToWorldSpace(eng::Vec2::ZERO), s->getContentSize());
    }
    // The finger point that puts the brush's lower-left corner (its collision point) on `p`
    // when it is held at its centre.
    eng::Vec2 brushAt(const eng::Vec2& p) {
        const eng::Size& size = breath()->getToothbrush()->getContentSize();
        return p + eng::Vec2(size.width / 2, size.height / 2);
    }
};

TEST_P(BreathTest, BrushingOverTheStainsWipesThemAndTheLastWipeEndsTheTreatment) {
    open(GetParam(), INJURE_HALITOSIS);
    HalitosisTreatLayer* screen = breath();
    eng::Sprite* stain = screen->getStain();
    ASSERT_NE(stain, nullptr);
    ASSERT_NE(screen->getMouth(), nullptr);
    // The mouth picture stands left of the mouth's centre by half its width, stains over it.
    const eng::Rect mouth = InjureManger::getInstance()->getBoneRect("kouchou");
    EXPECT_EQ(screen->getMouth()->getPosition(),
              eng::Vec2(mouth.getMidX() - screen->getMouth()->getContentSize().width / 2,
                        mouth.getMidY()));
    EXPECT_EQ(stain->getPosition(), screen->getMouth()->getPosition());
    EXPECT_GT(
        stain->getLocalZOrder() * 1000 + stain->getOrderOfArrival(),
        screen->getMouth()->getLocalZOrder() * 1000 + screen->getMouth()->getOrderOfArrival());
    EXPECT_EQ(stain->getOpacity(), 255);

    kids::KDTargetRectSprite* brush = screen->getToothbrush();
    const eng::Vec2 rest = brush->getPosition();
    const eng::Rect r = stains();
    const eng::Vec2 onStains = brushAt(centreOf(r));

    // Brushing beside the stains counts nothing; let go there, the brush goes back.
    press(shelltest::worldCentre(brush));
    moveTo(brushAt(eng::Vec2(r.getMinX() - 20, r.getMidY())), 1);
    wiggle(m_finger, 8, 10);
    release();
    EXPECT_EQ(stain->getOpacity(), 255);
    driver->advance(0.3f);
    EXPECT_EQ(brush->getPosition(), rest);

    // Over the stains every move step counts five, slow strokes and fast ones alike.
    press(shelltest::worldCentre(brush));
    moveTo(onStains, 1);  // the step that lands on them counts too
    EXPECT_EQ(stain->getOpacity(), 250);
    wiggle(onStains, 1, 10);
    EXPECT_EQ(stain->getOpacity(), 200);
    wiggle(onStains, r.size.width / 3, 10);
    EXPECT_EQ(stain->getOpacity(), 150);
    // Let go over the stains: the brush stays in the hand's place, nothing is lost.
    release();
    EXPECT_EQ(stain->getOpacity(), 150);
    driver->advance(0.3f);

    press(shelltest::worldCentre(brush));
    moveTo(onStains, 1);
    wiggle(onStains, 6, 27);  // 49 steps in all: down to 10
    EXPECT_EQ(stain->getOpacity(), 10);
    EXPECT_EQ(m_cures, 0);
    wiggle(onStains, 6, 1);  // the 50th
    EXPECT_EQ(stain->getOpacity(), 0);
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(m_screen->m_pTray, nullptr);
    // The finger goes on brushing and lifts: the brush left with the tray hears nothing.
    wiggle(onStains, 6, 5);
    release();
    driver->advance(0.5f);
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(m_curedKinds, std::vector<int>{INJURE_HALITOSIS});
    // The mouth pictures stay.
    EXPECT_EQ(stain->getParent(), m_screen);
    EXPECT_EQ(screen->getMouth()->getParent(), m_screen);

    // One trace step per counted move, with the opacity it left.
    std::vector<Step> brushed = steps("brushed");
    ASSERT_EQ(brushed.size(), 50u);
    for (size_t i = 0; i < brushed.size(); ++i) {
        EXPECT_EQ(brushed[i].treatment, "breath");
        EXPECT_EQ(brushed[i].fields.value("opacity", -1), i < 49 ? 250 - 5 * int(i) : 0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Dogs, BreathTest, ::testing::Values(MODEL_DOG1, MODEL_DOG2),
                         [](const ::testing::TestParamInfo<ModelName>& info) {
                             return modelName(info.param);
                         });

}  // namespace
}  // namespace treattest
