// The bone-fracture treatment on a real pet: the marker, the roll and the bandaging.
#include <gtest/gtest.h>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/PositionTipNode.h"
#include "Classes/handler/BandageToolHandler.h"
#include "Classes/layers/BoneBreakTreatLayer.h"
#include "Classes/layers/TreatFactory.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/KdToolUtil.h"
#include "Classes/model/ModelLayer.h"
#include "engine/anim/Anim.h"
#include "tests/game/instruments/InstrumentFixture.h"

using namespace instrumenttest;
using kids::KDTargetRectSprite;

namespace {

// Tests in this fixture call open() first. Until then m_pTreat and m_pRoll are null, and markers()
// and bandaging() would walk the children of a null layer.
class BoneBreakTest : public InstrumentTest {
protected:
    // Builds the stage with a fractured pet and puts the treatment layer above it. An ASSERT that
    // fails in here returns from open() alone, so the calling test carries on with whatever
    // pointers were set by then.
    void open(ModelName model, float frameWidth = 1136, float frameHeight = 640) {
        buildStage(model, INJURE_BONE_BREAK, 0, frameWidth, frameHeight);
        m_pTreat = BoneBreakTreatLayer::create(m_pPet);
        ASSERT_NE(m_pTreat, nullptr);
        // The cure callback is replaced by a counter, so a test can tell one cure from two and not
        // just that a cure happened.
        m_pTreat->m_cureCallback = [this]() { ++m_iCured; };
        m_pStage->addChild(m_pTreat, m_pPet->getLocalZOrder() + 10);
        ASSERT_NE(m_pTreat->m_pTray, nullptr);
        ASSERT_EQ(m_pTreat->m_pTray->getChildrenCount(), 1u);
        // The roll has no accessor here, so it is taken as the tray's sole child. The count check
        // above must come first, because it guards index 0 and would expose a tray that gained
        // another child.
        m_pRoll = dynamic_cast<KDTargetRectSprite*>(m_pTreat->m_pTray->getChildren()[0]);
        ASSERT_NE(m_pRoll, nullptr);
        driver->stepFrame();
    }

    // Counts the markers instead of looking one up, so a marker left over from an earlier touch
    // shows as 2. The odd spelling of the name has to match the name the layer gives its marker.
    int markers() const {
        int n = 0;
        for (eng::Node* child : m_pTreat->getChildren()) {
            n += child->getName() == "postionTag" ? 1 : 0;
        }
        return n;
    }

    // Collects the armatures that are direct children of the layer. The pointers are borrowed from
    // the scene, so tests call this again after advancing time instead of keeping an old list.
    std::vector<eng::Armature*> bandaging() const {
        std::vector<eng::Armature*> out;
        for (eng::Node* child : m_pTreat->getChildren()) {
            if (auto* armature = dynamic_cast<eng::Armature*>(child)) {
                out.push_back(armature);
            }
        }
        return out;
    }

    eng::Vec2 boneCentre() const { return areaCentre("duangu1"); }

    BoneBreakTreatLayer* m_pTreat = nullptr;
    KDTargetRectSprite* m_pRoll = nullptr;
    int m_iCured = 0;
};

}  // namespace

TEST_F(BoneBreakTest, TheFactoryOpensThisScreenForAFracture) {
    buildStage(MODEL_CAT1, INJURE_BONE_BREAK);
    TreatLayer* treat = TreatFactory::create(INJURE_BONE_BREAK, m_pPet);
    EXPECT_NE(dynamic_cast<BoneBreakTreatLayer*>(treat), nullptr);
}

TEST_F(BoneBreakTest, TrayAndRollSitOnTheRightEdgeWithTheBrokenBoneAsTarget) {
    open(MODEL_DOG1);
    // The horizontal design offset counts twice and the vertical one once. With a zero offset the
    // tray would sit at (990, 320).
    EXPECT_EQ(m_pTreat->m_pTray->getPosition(),
              eng::Vec2(2 * DESIGN_OFFSET.width + 990, DESIGN_OFFSET.height + 320));
    EXPECT_EQ(m_pTreat->m_pTray->getLocalZOrder(), 100);
    EXPECT_EQ(m_pRoll->getPosition(), eng::Vec2(80, 320));
    EXPECT_EQ(m_pRoll->getStartLocation(), eng::Vec2(80, 320));
    ASSERT_EQ(m_pRoll->getTargetCount(), 1);
    EXPECT_EQ(m_pRoll->getTargetRect(0), InjureManger::getInstance()->getBoneRect("duangu1"));
    // The roll is on screen where a child can reach it.
    const eng::Vec2 grab = grabPoint(m_pRoll);
    EXPECT_GT(grab.x, SCREEN_SIZE.width - 200);
    EXPECT_LT(grab.x, SCREEN_SIZE.width);
}

TEST_F(BoneBreakTest, MarkerShowsTheBoneWhileTheRollIsHeldOutside) {
    open(MODEL_CAT2);
    // 250 above the bone's centre is outside its rectangle, so the roll is held without touching
    // its target.
    pressAndDragTo(m_pRoll, boneCentre() + eng::Vec2(0, 250));
    ASSERT_EQ(markers(), 1);
    eng::Node* marker = m_pTreat->getChildByName("postionTag");
    EXPECT_NE(dynamic_cast<kids::PositionTipNode*>(marker), nullptr);
    EXPECT_EQ(marker->getPosition(), boneCentre());
    lift();
    EXPECT_EQ(markers(), 0);
    // The marker must be gone at the lift itself, while the roll gets 0.3 s to fly back before its
    // position is compared.
    driver->advance(0.3f);
    EXPECT_EQ(m_pRoll->getPosition(), m_pRoll->getStartLocation());
    EXPECT_TRUE(m_pRoll->isVisible());
    EXPECT_TRUE(bandaging().empty());
    EXPECT_EQ(m_iCured, 0);
    // And again at the next touch.
    pressAndDragTo(m_pRoll, boneCentre() + eng::Vec2(0, 250), 3);
    EXPECT_EQ(markers(), 1);
    lift();
    EXPECT_EQ(markers(), 0);
}

TEST_F(BoneBreakTest, RollLostByAFocusChangeLeavesNoMarkerBehind) {
    open(MODEL_DOG2);
    pressAndDragTo(m_pRoll, boneCentre() + eng::Vec2(0, 250));
    ASSERT_EQ(markers(), 1);
    // The notification takes the roll away without a touch-up, which is a different way out of the
    // drag than lift().
    eng::NotificationCenter::getInstance()->postNotification(
        kids::KDSprite::kLoseFocusNotification);
    driver->stepFrame();
    EXPECT_EQ(markers(), 0);
    // The finger lifting afterwards ends nothing; the next touch shows one marker.
    lift();
    pressAndDragTo(m_pRoll, boneCentre() + eng::Vec2(0, 260), 3);
    EXPECT_EQ(markers(), 1);
    lift();
    EXPECT_EQ(markers(), 0);
    // Neither the interrupted drag nor the one after it reached the bone, so the handler must not
    // count the treatment as played.
    EXPECT_FALSE(m_pTreat->getHandler().isPlayed());
}

TEST_F(BoneBreakTest, RollSlidAcrossTheBoneBandagesOnce) {
    open(MODEL_DOG1);
    pressAndDragTo(m_pRoll, boneCentre());
    EXPECT_TRUE(bandaging().empty()) << "nothing while the roll is over the bone";
    // Leaving the bone is what starts the bandaging here, with the finger still down. Entering it
    // starts nothing, as the check before this move shows.
    moveBy(eng::Vec2(0, 250));  // off the bone again
    EXPECT_FALSE(m_pRoll->isVisible());
    ASSERT_EQ(bandaging().size(), 1u);
    moveBy(eng::Vec2(0, -250));  // across the bone again, hidden
    moveBy(eng::Vec2(0, 250));
    moveBy(eng::Vec2(0, -250));
    // The finger comes up over the bone, which for a visible roll would start the bandaging. The
    // counts below prove that the hidden roll does not start a second one.
    lift();  // released over the bone
    driver->advance(0.3f);
    EXPECT_EQ(bandaging().size(), 1u);
    EXPECT_EQ(events("treatment_step").size(), 1u);
    EXPECT_FALSE(m_pRoll->isVisible()) << "a hidden roll stays hidden after flying back";
    EXPECT_EQ(markers(), 0);
}

// Each pet's bandaging, placed by pet, from release on the bone to the cure.
class BoneBreakPetTest : public BoneBreakTest, public ::testing::WithParamInterface<int> {};

TEST_P(BoneBreakPetTest, RollReleasedOnTheBoneBandagesAndCures) {
    // The parameter serves both as the pet model and as the index into the offsets table below, so
    // it must stay within 0 to 3.
    const ModelName model = static_cast<ModelName>(GetParam());
    open(model);
    pressAndDragTo(m_pRoll, boneCentre());
    lift();
    EXPECT_FALSE(m_pRoll->isVisible());
    EXPECT_EQ(markers(), 0);
    std::vector<eng::Armature*> anim = bandaging();
    ASSERT_EQ(anim.size(), 1u);
    EXPECT_EQ(anim[0]->getArmatureName(), KdToolUtil::getToolName(model));
    EXPECT_EQ(anim[0]->getAnimation()->getCurrentMovementID(), "bandage-leg");
    EXPECT_EQ(anim[0]->getLocalZOrder(), 400);
    EXPECT_EQ(anim[0]->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    const eng::Vec2 offsets[4] = {{-80, 0}, {0, 0}, {0, -30}, {0, 0}};
    // Each pet shifts the bandage from the same design point. Parameter 2 takes the offset (0,
    // -30), which puts it 30 below that point, while 1 and 3 leave it there.
    EXPECT_EQ(anim[0]->getPosition(), CFVec2InDesignFrame(480, 320) + offsets[GetParam()]);
    ASSERT_EQ(events("treatment_step").size(), 1u);
    EXPECT_EQ(events("treatment_step")[0].fields["treatment"], "bone");
    EXPECT_EQ(events("treatment_step")[0].fields["step"], "bandage");

    // Touching the hidden roll while the bandage goes on shows no marker.
    driver->advance(0.5f);
    driver->touchDown(grabPoint(m_pRoll));
    driver->stepFrame();
    EXPECT_EQ(markers(), 0);
    driver->touchUp(grabPoint(m_pRoll));
    driver->stepFrame();

    // Half a second into the movement no cure may be counted yet. The further 3 s are enough for
    // it to finish, and the callback must then have run exactly once.
    EXPECT_EQ(m_iCured, 0);
    driver->advance(3.0f);
    EXPECT_EQ(m_iCured, 1);
    EXPECT_EQ(m_pTreat->m_pTray, nullptr);
    // The bandage stays on as the cast, on the movement's last frame, its little star gone.
    ASSERT_EQ(bandaging().size(), 1u);
    eng::Armature* cast = bandaging()[0];
    EXPECT_EQ(cast->getName(), BandageToolHandler::kCastName);
    EXPECT_EQ(m_pTreat->getChildrenCount(), 1u) << "the tray is gone, the cast stays";
    // A display index of 0 or more means the bone shows something and a negative one means it
    // shows nothing, so the wrap is visible and the star is not.
    EXPECT_GE(cast->getBone("bandage_leg_wrap")->getDisplayIndex(), 0);
    EXPECT_LT(cast->getBone("bandage_leg_star")->getDisplayIndex(), 0);
    driver->advance(2.0f);
    EXPECT_EQ(bandaging().size(), 1u) << "still on through the celebration";
    EXPECT_NE(m_pTreat->getParent(), nullptr) << "the screen itself stays";
    // The armature's data file must be unloaded after the cure even though the cast built from it
    // is still on screen.
    EXPECT_FALSE(eng::ArmatureDataManager::getInstance()->isFileLoaded(
        eng::FileUtils::getInstance()->fullPathForFilename(KdToolUtil::getToolFile(model))));
}

INSTANTIATE_TEST_SUITE_P(Pets, BoneBreakPetTest, ::testing::Values(0, 1, 2, 3));

TEST_F(BoneBreakTest, BackKeyIsLeftToTheExaminationScreen) {
    open(MODEL_CAT1);
    // A false return means the layer did not consume the key.
    EXPECT_FALSE(m_pTreat->onKeyReleased());
}
