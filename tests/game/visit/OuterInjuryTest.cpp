// The outer injuries and their three tools: the order the statuses enforce, the iodine's
// fading steps, the band-aids, and the end of the stage.
#include <algorithm>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/InjureSprite.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

class OuterInjuryTest : public VisitTest {
protected:
    void SetUp() override {
        VisitTest::SetUp();
        g = startVisit(MODEL_CAT2, INJURE_FEVER);
        ASSERT_NE(g, nullptr);
        closeTip();
        driver->advance(0.6f);
        glass = injure(INJURE_GLASS);
        wound = injure(INJURE_SKIN_WOUND);
        ASSERT_NE(glass, nullptr);
        ASSERT_NE(wound, nullptr);
        tweezers = trayTool("content/game/tweezers_d.png");
        iodine = trayTool("content/game/tweezers_2_d.png");
        bandaid = trayTool("content/game/bandaid_d.png");
        ASSERT_NE(tweezers, nullptr);
        ASSERT_NE(iodine, nullptr);
        ASSERT_NE(bandaid, nullptr);
        glassAt = shelltest::worldCentre(glass);
        woundAt = shelltest::worldCentre(wound);
    }
    int named(const std::string& name) const {
        int n = 0;
        for (eng::Node* child : g->getInjureLayer()->getChildren()) {
            n += child->getName() == name ? 1 : 0;
        }
        return n;
    }
    bool played(const std::string& file) const {
        const auto e = effects();
        return std::find(e.begin(), e.end(), file) != e.end();
    }

    GameLayer* g = nullptr;
    InjureSprite* glass = nullptr;
    InjureSprite* wound = nullptr;
    kids::KDTargetRectSprite* tweezers = nullptr;
    kids::KDTargetRectSprite* iodine = nullptr;
    kids::KDTargetRectSprite* bandaid = nullptr;
    eng::Vec2 glassAt, woundAt;
};

TEST_F(OuterInjuryTest, ToolsAreSetUpOnTheTrayWithTheirTargets) {
    EXPECT_EQ(g->getInjureLayer()->getLocalZOrder(), 101);
    EXPECT_EQ(glass->getLocalZOrder(), 100);
    ASSERT_EQ(tweezers->getTargetCount(), 1);
    ASSERT_EQ(iodine->getTargetCount(), 2);
    ASSERT_EQ(bandaid->getTargetCount(), 2);
    EXPECT_TRUE(tweezers->getTargetRect(0).containsPoint(glassAt));
    for (auto* tool : {iodine, bandaid}) {
        EXPECT_TRUE(tool->getTargetRect(0).containsPoint(glassAt));
        EXPECT_TRUE(tool->getTargetRect(1).containsPoint(woundAt));
    }
    EXPECT_EQ(tweezers->getStartLocation(), eng::Vec2(120, 205));
    EXPECT_EQ(iodine->getStartLocation(), eng::Vec2(120, 470));
    EXPECT_EQ(bandaid->getStartLocation(), eng::Vec2(120, 640));
    EXPECT_EQ(bandaid->getLocalZOrder(), 0);
    EXPECT_EQ(tweezers->getLocalZOrder(), 10);
}

TEST_F(OuterInjuryTest, NothingWorksOutOfOrder) {
    audio->clearCalls();
    // Iodine on the splinter still in the skin, band-aids on untreated injuries: nothing.
    holdToolOver(iodine, glassAt);
    wiggle(20);
    lift();
    EXPECT_TRUE(played("tools/woundplast_pick.mp3"));
    EXPECT_EQ(glass->getStatus(), 0);
    EXPECT_EQ(glass->getOpacity(), 255);
    EXPECT_EQ(named("glaseInureHide"), 0);
    for (const eng::Vec2& at : {glassAt, woundAt}) {
        dropToolOn(bandaid, at);
        EXPECT_TRUE(bandaid->isVisible());
        EXPECT_EQ(bandaid->getPosition(), bandaid->getStartLocation());
    }
    EXPECT_EQ(named("bandage1") + named("bandage2"), 0);

    // The splinter out: the hole still needs its iodine before a band-aid.
    dropToolOn(tweezers, glassAt);
    ASSERT_EQ(glass->getStatus(), 1);
    dropToolOn(bandaid, glassAt);
    EXPECT_EQ(glass->getStatus(), 1);
    EXPECT_EQ(named("bandage1"), 0);

    // The disinfected wound takes no more iodine.
    holdToolOver(iodine, woundAt);
    wiggle(60);
    lift();
    ASSERT_EQ(wound->getStatus(), 1);
    const int stains = named("woundInjureHide");
    holdToolOver(iodine, woundAt);
    wiggle(10);
    lift();
    EXPECT_EQ(wound->getStatus(), 1);
    EXPECT_EQ(named("woundInjureHide"), stains);
    EXPECT_TRUE(told("instrument_found").empty());
}

TEST_F(OuterInjuryTest, TweezersPullTheSplinterOnce) {
    audio->clearCalls();
    holdToolOver(tweezers, glassAt);
    EXPECT_TRUE(played("tweezers_pick.mp3"));
    EXPECT_TRUE(played("tools/tweezers_pullout.mp3"));
    EXPECT_EQ(glass->getTexture(),
              eng::TextureCache::getInstance()->addImage("content/game/glass_1.png"));
    EXPECT_EQ(tweezers->getTexture(),
              eng::TextureCache::getInstance()->addImage("content/game/glass_6.png"));
    audio->clearCalls();
    wiggle(5);
    EXPECT_FALSE(played("tools/tweezers_pullout.mp3"));
    lift();
    // Back on the tray the tweezers show their still picture: the shard is gone.
    EXPECT_EQ(tweezers->getTexture(),
              eng::TextureCache::getInstance()->addImage("content/game/tweezers_d.png"));
}

TEST_F(OuterInjuryTest, IodineFadesTheInjuryFiveStepsAtATimeWhileOverIt) {
    dropToolOn(tweezers, glassAt);
    holdToolOver(iodine, glassAt);
    eng::Node* cover = g->getInjureLayer()->getChildByName("glaseInureHide");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getLocalZOrder(), glass->getLocalZOrder() - 1);
    EXPECT_EQ(cover->getPosition(), glass->getPosition());
    // The moves so far each took five off; count on from here, one move at a time.
    for (int expected = glass->getOpacity() - 5; expected >= 10; expected -= 5) {
        wiggle(1);
        ASSERT_EQ(glass->getOpacity(), expected);
        ASSERT_EQ(cover->getOpacity(), 255 - expected);
        ASSERT_EQ(glass->getStatus(), 1);
    }
    // Dragged off the splinter, the dabbing stops counting.
    m_finger = m_finger + eng::Vec2(0, 150);
    driver->touchMove(m_finger);
    driver->stepFrame();
    wiggle(6);
    EXPECT_EQ(glass->getOpacity(), 10);
    lift();
    holdToolOver(iodine, glassAt, 1);
    EXPECT_EQ(glass->getOpacity(), 0);
    EXPECT_EQ(cover->getOpacity(), 255);
    EXPECT_EQ(glass->getStatus(), 2);
    lift();
}

TEST_F(OuterInjuryTest, BandAidsStickOnceAndTheStageEndsOnce) {
    int ends = 0;
    auto original = g->getBandageHandler().m_completeCallback;
    g->getBandageHandler().m_completeCallback = [&] {
        ++ends;
        original();
    };
    dropToolOn(tweezers, glassAt);
    holdToolOver(iodine, glassAt);
    wiggle(60);
    lift();
    holdToolOver(iodine, woundAt);
    wiggle(60);
    lift();

    holdToolOver(bandaid, glassAt);
    lift(0.0f);
    // Stuck: the tool hides and flies back; its copy settles on the hole in 0.2 s.
    EXPECT_FALSE(bandaid->isVisible());
    eng::Node* copy = g->getInjureLayer()->getChildByName("bandage1");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLocalZOrder(), 100);
    driver->advance(0.25f);
    EXPECT_EQ(copy->getPosition(), glass->getPosition());
    EXPECT_TRUE(bandaid->isVisible());
    EXPECT_EQ(glass->getStatus(), 99);
    // A second band-aid on the covered hole makes no second copy.
    dropToolOn(bandaid, glassAt);
    EXPECT_EQ(named("bandage1"), 1);
    EXPECT_EQ(ends, 0);

    dropToolOn(bandaid, woundAt);
    EXPECT_EQ(named("bandage2"), 1);
    EXPECT_EQ(ends, 1);
    driver->advance(1.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_NE(g->getXrayTool(), nullptr);

    // The trace saw every status change, in order.
    std::vector<std::pair<int, int>> statuses;
    for (const Told& t : told("injury_status")) {
        statuses.emplace_back(t.fields["kind"].get<int>(), t.fields["status"].get<int>());
    }
    EXPECT_EQ(statuses,
              (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {0, 1}, {1, 99}, {0, 99}}));
}

TEST_F(OuterInjuryTest, ABodyAreaWithoutRectangleIsNoTargetAtTheOrigin) {
    // As if the pet had none of its areas: the instruments get no target a drag can reach.
    InjureManger::getInstance()->resetBoneRects();
    treatOuterInjuries();
    kids::KDTargetRectSprite* thermometer = g->getThermometerTool();
    ASSERT_NE(thermometer, nullptr);
    for (const char* area : {"duangu1", "duangu2", "duangu3", "kouchou", "insects", "rash"}) {
        EXPECT_EQ(countLog(std::string("no rectangle for body area ") + area), 1) << area;
    }
    EXPECT_EQ(thermometer->getTargetCount(), 1);
    EXPECT_EQ(g->getMagnifierTool()->getTargetCount(), 3);
    // No target lies anywhere a tool could be dragged to, the screen's corner included.
    const eng::Rect everywhere(-SCREEN_SIZE.width, -SCREEN_SIZE.height, 3 * SCREEN_SIZE.width,
                               3 * SCREEN_SIZE.height);
    for (auto* tool : {g->getXrayTool(), g->getMagnifierTool(), thermometer}) {
        for (int i = 0; i < tool->getTargetCount(); ++i) {
            EXPECT_FALSE(tool->getTargetRect(i).intersectsRect(everywhere)) << i;
        }
    }
    // Held over the corner with a fever to find, the thermometer shows nothing.
    const size_t before = g->getViewLayer()->getChildrenCount();
    dropToolOn(thermometer, eng::Vec2(2, 2));
    EXPECT_EQ(g->getViewLayer()->getChildrenCount(), before);
    driver->advance(3.0f);
    EXPECT_EQ(tip(), nullptr);
}

}  // namespace
}  // namespace visittest
