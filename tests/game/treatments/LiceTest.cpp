// The lice treatment on every pet: the tweezers pick the lice once and the picking loop
// ends that step; the swab fades the sore spot only when soaked and only after the picking,
// and the fiftieth dab ends the treatment while the swab is still in the hand.
#include "Classes/DesignSpace.h"
#include "Classes/handler/LouseTweezerHanlder.h"
#include "Classes/layers/LouseTreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/IdoineTweezer.h"
#include "engine/anim/Anim.h"
#include "tests/game/treatments/TreatmentFixture.h"

namespace treattest {
namespace {

struct LiceCase {
    ModelName model;
    eng::Vec2 offset;  // of the picking animation from the design frame's centre
};

eng::Texture2D* picture(const char* file) {
    return eng::TextureCache::getInstance()->addImage(file);
}

class LiceTest : public TreatmentTest {
protected:
    LouseTreatLayer* lice() { return static_cast<LouseTreatLayer*>(m_screen); }
    eng::Rect insects() { return InjureManger::getInstance()->getBoneRect("insects"); }
    // Where the swab's tip touches the bottle's top, high enough for the swab to stay on
    // screen.
    eng::Vec2 bottleTop() {
        eng::Sprite* bottle = lice()->getBottle();
        eng::Rect box(bottle->convertToWorldSpace(eng::Vec2::ZERO), bottle->getContentSize());
        return eng::Vec2(box.getMidX(), box.getMaxY() - 10);
    }
    eng::Armature* picking() {
        for (eng::Node* child : m_screen->getChildren()) {
            if (auto* a = dynamic_cast<eng::Armature*>(child)) {
                return a;
            }
        }
        return nullptr;
    }
    eng::Vec2 worldPosition(eng::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
};

class LicePetTest : public LiceTest, public ::testing::WithParamInterface<LiceCase> {};

TEST_P(LicePetTest, PickedOnceThenTheSoakedSwabFadesTheSpotAndEndsTheTreatment) {
    const LiceCase c = GetParam();
    open(c.model, INJURE_LOUSE);
    LouseTreatLayer* screen = lice();
    eng::Sprite* louse = screen->getLouse();
    eng::Sprite* spot = screen->getSpot();
    kids::KDTargetRectSprite* tweezers = screen->getTweezers();
    IdoineTweezer* swab = screen->getSwab();
    ASSERT_NE(tweezers, nullptr);
    ASSERT_NE(swab, nullptr);
    EXPECT_EQ(m_screen->getChildByName("Louse"), louse);
    EXPECT_EQ(louse->getPosition(), centreOf(insects()));
    EXPECT_EQ(spot->getPosition(), louse->getPosition());
    EXPECT_FALSE(spot->isVisible());
    EXPECT_EQ(screen->getBottle()->getLocalZOrder(), 99);
    EXPECT_EQ(screen->getBottle()->getPosition(), CFVec2InDesignFrame(480, 120));
    EXPECT_EQ(swab->getLocalZOrder(), 10);

    // The swab soaked at the bottle, then dabbed on the lice before they are picked: nothing.
    press(shelltest::worldCentre(swab));
    moveTo(aimAt(swab, bottleTop()), 6);
    EXPECT_EQ(swab->getTweezerStatus(), IdoineTweezer::IdoineTweezerStatusIodine);
    moveTo(aimAt(swab, centreOf(insects())), 6);
    wiggle(m_finger, 4, 10);
    EXPECT_EQ(swab->getCurrentTarget(), 0);  // over the lice
    release();
    EXPECT_EQ(spot->getOpacity(), 255);
    EXPECT_EQ(countSteps("spot_dabbed"), 0);
    driver->advance(0.3f);

    // The tweezers let go beside the lice come back.
    const eng::Vec2 rest = tweezers->getPosition();
    dragTo(shelltest::worldCentre(tweezers),
           aimAt(tweezers, eng::Vec2(insects().getMinX() - 60, insects().getMidY())), 6);
    driver->advance(0.3f);
    EXPECT_EQ(tweezers->getPosition(), rest);
    EXPECT_TRUE(louse->isVisible());

    // On the lice: they fly there in 0.3 s and the picking plays on the pet.
    dragTo(shelltest::worldCentre(tweezers), aimAt(tweezers, centreOf(insects())), 6);
    EXPECT_EQ(picking(), nullptr);
    driver->advance(0.35f);
    EXPECT_EQ(worldPosition(tweezers), louse->getPosition() + eng::Vec2(57, -111));
    EXPECT_FALSE(louse->isVisible());
    eng::Armature* tick = picking();
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->getLocalZOrder(), 100);
    EXPECT_EQ(tick->getPosition(), CFVec2InDesignFrame(480, 320) + c.offset);
    EXPECT_EQ(tick->getAnimation()->getCurrentMovementID(), "tick");
    EXPECT_EQ(countSteps("louse_picked"), 1);

    // The first loop of the picking ends it: the spot shows, the tweezers go.
    driver->advance(1.2f);
    ASSERT_NE(picking(), nullptr);
    EXPECT_FALSE(spot->isVisible());
    driver->advance(0.4f);
    EXPECT_EQ(picking(), nullptr);
    EXPECT_TRUE(spot->isVisible());
    EXPECT_FALSE(tweezers->isVisible());
    EXPECT_FALSE(tweezers->getTouchable());  // hidden tools take no touches
    driver->advance(0.25f);
    EXPECT_EQ(tweezers->getPosition(), rest);
    // Released on the lice again, the tweezers pick nothing more.
    dragTo(shelltest::worldCentre(tweezers), aimAt(tweezers, centreOf(insects())), 6);
    driver->advance(0.5f);
    EXPECT_EQ(picking(), nullptr);
    EXPECT_EQ(countSteps("louse_picked"), 1);

    // Dipped on an earlier drag, the swab goes straight to the spot: each step fades it.
    press(shelltest::worldCentre(swab));
    const eng::Vec2 onSpot = aimAt(swab, centreOf(insects()));
    moveTo(onSpot, 1);
    EXPECT_EQ(spot->getOpacity(), 250);
    wiggle(onSpot, 3, 48);
    EXPECT_EQ(spot->getOpacity(), 10);
    EXPECT_EQ(m_cures, 0);
    wiggle(onSpot, 3, 1);
    EXPECT_EQ(spot->getOpacity(), 0);
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(m_screen->m_pTray, nullptr);
    // Still dabbing after the tray (and the swab in the hand) went.
    wiggle(onSpot, 3, 5);
    release();
    driver->advance(0.5f);
    EXPECT_EQ(m_cures, 1);
    EXPECT_EQ(m_curedKinds, std::vector<int>{INJURE_LOUSE});
    const std::vector<Step> dabs = steps("spot_dabbed");
    ASSERT_EQ(dabs.size(), 50u);
    EXPECT_EQ(dabs.front().fields.value("opacity", -1), 250);
    EXPECT_EQ(dabs.back().fields.value("opacity", -1), 0);
}

INSTANTIATE_TEST_SUITE_P(Pets, LicePetTest,
                         ::testing::Values(LiceCase{MODEL_DOG1, eng::Vec2(-50, 10)},
                                           LiceCase{MODEL_CAT2, eng::Vec2(0, 0)},
                                           LiceCase{MODEL_DOG2, eng::Vec2(-110, -105)},
                                           LiceCase{MODEL_CAT1, eng::Vec2(-40, -70)}),
                         [](const ::testing::TestParamInfo<LiceCase>& info) {
                             return modelName(info.param.model);
                         });

// The swab carries a cotton only while dragged; the bottle soaks it at every step over it,
// and a dry swab never fades the spot.
TEST_F(LiceTest, TheSwabsCottonIsDryUntilDippedAndADrySwabDoesNothing) {
    open(MODEL_CAT2, INJURE_LOUSE);
    LouseTreatLayer* screen = lice();
    IdoineTweezer* swab = screen->getSwab();
    kids::KDTargetRectSprite* tweezers = screen->getTweezers();
    ASSERT_NE(swab, nullptr);
    EXPECT_EQ(swab->getCotton(), nullptr);
    EXPECT_EQ(swab->getTexture(), picture("content/game/tweezers_2_d.png"));

    // Pick the lice first.
    dragTo(shelltest::worldCentre(tweezers), aimAt(tweezers, centreOf(insects())), 6);
    driver->advance(2.0f);
    ASSERT_TRUE(screen->getSpot()->isVisible());

    // Picked up: the dragging picture and a dry cotton at the tip; dabbing does nothing.
    press(shelltest::worldCentre(swab));
    moveTo(aimAt(swab, centreOf(insects())), 4);
    ASSERT_NE(swab->getCotton(), nullptr);
    EXPECT_EQ(swab->getTexture(), picture("content/game/tweezers_u.png"));
    EXPECT_EQ(swab->getCotton()->getTexture(), picture(IdoineTweezer::kDryCotton));
    EXPECT_EQ(swab->getCotton()->getPosition(), eng::Vec2(10, 236));
    wiggle(m_finger, 3, 20);
    EXPECT_EQ(swab->getCurrentTarget(), 0);
    EXPECT_EQ(screen->getSpot()->getOpacity(), 255);

    // Over the bottle every step soaks it (status 1), and the cotton shows it.
    moveTo(aimAt(swab, bottleTop()), 4);
    wiggle(m_finger, 3, 3);
    EXPECT_EQ(swab->getTweezerStatus(), IdoineTweezer::IdoineTweezerStatusIodine);
    EXPECT_EQ(swab->getCotton()->getTexture(), picture(IdoineTweezer::kSoakedCotton));
    EXPECT_EQ(countSteps("swab_dipped"), 1);  // one dip, however long it lasts
    release();
    driver->advance(0.3f);

    // Back on the tray the cotton goes, the status stays; the next cotton shows dry.
    EXPECT_EQ(swab->getCotton(), nullptr);
    EXPECT_EQ(swab->getTexture(), picture("content/game/tweezers_2_d.png"));
    EXPECT_EQ(swab->getTweezerStatus(), IdoineTweezer::IdoineTweezerStatusIodine);
    press(shelltest::worldCentre(swab));
    moveTo(shelltest::worldCentre(swab) + eng::Vec2(-40, 0), 3);
    ASSERT_NE(swab->getCotton(), nullptr);
    EXPECT_EQ(swab->getCotton()->getTexture(), picture(IdoineTweezer::kDryCotton));
    release();
}

}  // namespace
}  // namespace treattest
