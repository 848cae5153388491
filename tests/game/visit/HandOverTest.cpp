// The pet selection's hand-over to the examination, the back dialog at every stage of a visit,
// and what the examination leaves behind when it goes.
#include <algorithm>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/sprites/KDActionManager.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/KdToolUtil.h"
#include "Classes/views/InjureSprite.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

class HandOverTest : public VisitTest {
protected:
    kids::KDDialog* backDialog() const {
        GameLayer* g = game();
        return g != nullptr ? dynamic_cast<kids::KDDialog*>(g->getChildByName("back")) : nullptr;
    }
    void answer(const char* button) {
        kids::KDDialog* dialog = backDialog();
        ASSERT_NE(dialog, nullptr);
        // Popped in, and its buttons take taps once its guard is over.
        for (int i = 0; i < 120 && dialog->isTapGuarded(); ++i) {
            driver->stepFrame();
        }
        auto* widget =
            eng::ui::Helper::seekWidgetByName<eng::ui::Button>(dialog->getStudioRoot(), button);
        ASSERT_NE(widget, nullptr);
        driver->tap(shelltest::worldCentre(widget));
        driver->advance(0.5f);
    }
    int previousSounds() const {
        const auto played = effects();
        return static_cast<int>(std::count(played.begin(), played.end(), "ui/button_previous.mp3"));
    }
    // The visit of the dog with a fracture, taken to `stage`: 0 first tip, 1 tray, 2
    // instruments, 3 tip 2 over the treatment, 4 treatment alone, 5 the seconds after the cure.
    GameLayer* visitAt(int stage) {
        GameLayer* g = startVisit(MODEL_DOG1, INJURE_BONE_BREAK);
        if (g == nullptr || stage == 0) {
            return g;
        }
        closeTip();
        driver->advance(0.6f);
        if (stage == 1) {
            return g;
        }
        treatOuterInjuries();
        if (stage == 2) {
            return g;
        }
        const eng::Rect bone = InjureManger::getInstance()->getBoneRect("duangu1");
        holdToolOver(g->getXrayTool(), centre(bone), 8, Path::AcrossThenDown);
        lift(1.0f);
        if (stage == 3) {
            return g;
        }
        closeTip();
        if (stage == 4) {
            return g;
        }
        dropToolOn(find<kids::KDTargetRectSprite>(g->getTreatLayer()), centre(bone));
        for (int i = 0; i < 300 && told("treatment_cured").empty(); ++i) {
            driver->stepFrame();
        }
        driver->advance(1.0f);
        return g;
    }
};

class BackAtEveryStage : public HandOverTest, public testing::WithParamInterface<int> {};

TEST_P(BackAtEveryStage, AsksAndCancelKeepsTheVisitYesGoesToANewSelection) {
    GameLayer* g = visitAt(GetParam());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(eng::Director::getInstance()->getSceneCount(), 2u);
    const bool tipOpen = tip() != nullptr;

    audio->clearCalls();
    driver->pressBack();
    kids::KDDialog* dialog = backDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 400);
    EXPECT_EQ(dialog->getMessage(),
              "Are you sure you want to choose another character? Your current progress will be "
              "lost. ");
    EXPECT_EQ(dialog->getDelegate(), g);
    // A second press is declined after its sound; still one dialog.
    driver->pressBack();
    EXPECT_EQ(previousSounds(), 2);
    EXPECT_EQ(count<kids::KDDialog>(g), 1);

    // Cancel: the visit goes on where it was.
    answer("popup_btn_no");
    EXPECT_EQ(backDialog(), nullptr);
    EXPECT_EQ(game(), g);
    EXPECT_EQ(tip() != nullptr, tipOpen);

    // The on-screen back button asks the same, over a tip as well: the tips leave it in reach.
    audio->clearCalls();
    tapWidget(g->getUIRoot(), "public_btn_back");
    ASSERT_NE(backDialog(), nullptr);
    answer("popup_btn_yes");
    // One sound for the button, one for the answer; a new pet selection alone on the stack.
    EXPECT_EQ(previousSounds(), 2);
    EXPECT_EQ(game(), nullptr);
    ASSERT_NE(find<SelectLayer>(), nullptr);
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
    EXPECT_EQ(musicStarts().back(), "bg/step-by-step.m4a");

    // Nothing of the examination fires later: no hand-over, no shelf tools.
    driver->advance(6.0f);
    EXPECT_TRUE(dressCalls.empty());
    EXPECT_TRUE(kids::KDActionManager::getInstance()->getObjects().empty());
}

INSTANTIATE_TEST_SUITE_P(Stages, BackAtEveryStage, testing::Range(0, 6));

TEST_F(HandOverTest, AHundredVisitsLeaveAtMostOneSelectionBelow) {
    eng::Director* director = eng::Director::getInstance();
    size_t deepest = 0;
    const int observer =
        director->addSceneObserver([&](eng::Director::SceneEvent, eng::Scene*, eng::Scene*,
                                       size_t depth) { deepest = std::max(deepest, depth); });
    HomeLayer* home = find<HomeLayer>();
    ASSERT_NE(home, nullptr);
    driver->tap(shelltest::worldCentre(home->getPlayItem()));
    driver->advance(0.6f);

    // The hand of the first selection: once that selection is dropped it must not live on.
    eng::RefPtr<eng::Node> firstHand(find<SelectLayer>()->getChildByName("hand"));
    ASSERT_TRUE(firstHand);

    for (int round = 0; round < 100; ++round) {
        SelectLayer* select = find<SelectLayer>();
        ASSERT_NE(select, nullptr) << round;
        // A new selection drops in with its hand, as the child always sees it.
        EXPECT_NE(select->getChildByName("hand"), nullptr) << round;
        driver->advance(0.6f);
        audio->clearCalls();
        driver->tap(shelltest::worldCentre(select->getPetButton(round % 2)));
        ASSERT_NE(game(), nullptr) << round;
        ASSERT_EQ(director->getSceneCount(), 2u) << round;
        EXPECT_EQ(musicStarts(), std::vector<std::string>{"bg/peaceful-valley.m4a"});
        if (round % 3 == 2) {
            // A later screen's way back: a new selection replaces the running scene as it is.
            eng::Director::getInstance()->replaceScene(SelectLayer::create()->createScene());
            driver->stepFrame();
        } else {
            driver->pressBack();
            answer("popup_btn_yes");
        }
        ASSERT_LE(director->getSceneCount(), 2u) << round;
    }
    // A selection over a waiting one goes home alone: nothing stays below the home screen.
    driver->advance(0.6f);
    driver->tap(shelltest::worldCentre(find<SelectLayer>()->getPetButton(0)));
    director->replaceScene(SelectLayer::create()->createScene());
    driver->stepFrame();
    ASSERT_EQ(director->getSceneCount(), 2u);
    driver->advance(0.6f);
    driver->pressBack();
    EXPECT_NE(find<HomeLayer>(), nullptr);
    EXPECT_EQ(director->getSceneCount(), 1u);

    director->removeSceneObserver(observer);
    EXPECT_LE(deepest, 2u);
    EXPECT_EQ(firstHand->getReferenceCount(), 1u);
    EXPECT_EQ(director->getActionManager()->getNumberOfRunningActionsInTarget(firstHand.get()), 0u);
}

TEST_F(HandOverTest, YesInTheLastFrameBeforeTheHandOverStillLeadsBack) {
    GameLayer* g = startVisit(MODEL_CAT1, INJURE_BONE_BREAK);
    ASSERT_NE(g, nullptr);
    g->didCureFinish();
    driver->pressBack();
    eng::Node* dialog = g->getChildByName("back");
    ASSERT_NE(dialog, nullptr);
    // The answer lands in the frame right before the 4.5 s end; the switch to the new
    // selection happens in the next frame, after the actions have run.
    driver->advance(GameLayer::kDressDelay - 2.0f / 60.0f);
    ASSERT_TRUE(dressCalls.empty());
    g->onPositiveClicked(dialog);
    driver->stepFrame();
    driver->stepFrame();
    EXPECT_TRUE(dressCalls.empty());
    EXPECT_EQ(game(), nullptr);
    EXPECT_NE(find<SelectLayer>(), nullptr);
}

TEST_F(HandOverTest, LeavingReleasesTheInstrumentsAnimationsAndPictures) {
    GameLayer* g = visitAt(2);
    ASSERT_NE(g, nullptr);
    auto* shelf = kids::KDActionManager::getInstance();
    ASSERT_EQ(shelf->getObjects().size(), 3u);
    eng::RefPtr<kids::KDTargetRectSprite> xray(g->getXrayTool());
    auto* armatures = eng::ArmatureDataManager::getInstance();
    EXPECT_TRUE(armatures->isFileLoaded("ani/dog1/dog1.ExportJson"));
    const std::string toolFile = KdToolUtil::getToolFile(MODEL_DOG1);
    EXPECT_TRUE(armatures->isFileLoaded(toolFile));

    driver->pressBack();
    answer("popup_btn_yes");
    ASSERT_EQ(game(), nullptr);
    EXPECT_TRUE(shelf->getObjects().empty());
    EXPECT_EQ(xray->getReferenceCount(), 1u);  // only this test holds it
    EXPECT_FALSE(armatures->isFileLoaded("ani/dog1/dog1.ExportJson"));
    EXPECT_FALSE(armatures->isFileLoaded(toolFile));
    // The examination's own pictures are gone from the cache.
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("content/game/x_ray_mask.png"),
              nullptr);
}

}  // namespace
}  // namespace visittest
