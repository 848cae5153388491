// The spot dabbed clean while the picking still loops: the treatment ends and takes its tray
// (and the tweezers on it) away, so the loop's end must not touch the tweezers any more.
#include "Classes/layers/LouseTreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/IdoineTweezer.h"
#include "tests/game/treatments/TreatmentFixture.h"

namespace treattest {
namespace {

class LicePickingLoopTest : public TreatmentTest {};

TEST_F(LicePickingLoopTest, CuredBeforeThePickingLoopEndsIsSafe) {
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

    // Dabbed clean at once, while the picking still plays.
    press(shelltest::worldCentre(swab));
    const eng::Vec2 onSpot = aimAt(swab, onLice);
    moveTo(onSpot, 1);
    wiggle(onSpot, 3, 60);
    release();
    if (m_cures == 0) {
        GTEST_SKIP() << "the spot takes no dabs before the picking ends";
    }
    EXPECT_EQ(m_screen->m_pTray, nullptr);
    // The picking's loop ends now, with the tray gone.
    driver->advance(2.5f);
    EXPECT_EQ(m_cures, 1);
}

}  // namespace
}  // namespace treattest
