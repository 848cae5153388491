// Dabs while the picking still loops: they count for nothing until the sore spot shows, so
// the treatment cannot end, and take its tray and tweezers, before the picking's loop ends.
#include "Classes/layers/LouseTreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/IdoineTweezer.h"
#include "tests/game/treatments/TreatmentFixture.h"

namespace treattest {
namespace {

class LicePickingLoopTest : public TreatmentTest {};

TEST_F(LicePickingLoopTest, DabsCountOnlyOnceThePickingHasEnded) {
    open(MODEL_DOG1, INJURE_LOUSE);
    auto* screen = static_cast<LouseTreatLayer*>(m_screen);
    const eng::Rect insects = InjureManger::getInstance()->getBoneRect("insects");
    const eng::Vec2 onLice(insects.getMidX(), insects.getMidY());
    eng::Sprite* bottle = screen->getBottle();
    const eng::Rect bottleBox(bottle->convertToWorldSpace(eng::Vec2::ZERO),
                              bottle->getContentSize());
    IdoineTweezer* swab = screen->getSwab();
    kids::KDTargetRectSprite* tweezers = screen->getTweezers();
    ASSERT_NE(swab, nullptr);
    ASSERT_NE(tweezers, nullptr);

    // The swab soaked first, then the lice picked.
    press(shelltest::worldCentre(swab));
    moveTo(aimAt(swab, eng::Vec2(bottleBox.getMidX(), bottleBox.getMaxY() - 10)), 6);
    release();
    driver->advance(0.3f);
    dragTo(shelltest::worldCentre(tweezers), aimAt(tweezers, onLice), 6);
    driver->advance(0.35f);
    ASSERT_EQ(countSteps("louse_picked"), 1);

    // Dabbed at once, while the picking still plays: nothing yet.
    press(shelltest::worldCentre(swab));
    const eng::Vec2 onSpot = aimAt(swab, onLice);
    moveTo(onSpot, 1);
    wiggle(onSpot, 3, 60);
    release();
    EXPECT_EQ(m_cures, 0);
    EXPECT_EQ(screen->getSpot()->getOpacity(), 255);
    EXPECT_FALSE(screen->getSpot()->isVisible());
    EXPECT_EQ(countSteps("spot_dabbed"), 0);

    // The picking's loop ends with the tray still there; then the same dabs fade the spot.
    driver->advance(2.5f);
    ASSERT_TRUE(screen->getSpot()->isVisible());
    EXPECT_FALSE(tweezers->isVisible());
    ASSERT_NE(m_screen->m_pTray, nullptr);
    press(shelltest::worldCentre(swab));
    moveTo(onSpot, 1);
    wiggle(onSpot, 3, 60);
    release();
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(countSteps("spot_dabbed"), 50);
}

}  // namespace
}  // namespace treattest
