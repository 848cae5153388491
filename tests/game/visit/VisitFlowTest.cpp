// Whole visits, stage by stage, through real touches on the real screens: every pet with
// every ailment it can have.
#include <algorithm>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDActionManager.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/InjureSprite.h"
#include "Classes/views/Magnify.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

struct Case {
    ModelName model;
    int kind;
};

std::string caseName(const testing::TestParamInfo<Case>& info) {
    static const char* const pets[] = {"Dog1", "Cat2", "Dog2", "Cat1"};
    static const char* const kinds[] = {"", "", "Rash", "Fracture", "Louse", "Fever", "Breath"};
    return std::string(pets[info.param.model]) + kinds[info.param.kind];
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (ModelName model : {MODEL_DOG1, MODEL_CAT2, MODEL_DOG2, MODEL_CAT1}) {
        const int last = isDogModel(model) ? INJURE_HALITOSIS : INJURE_FEVER;
        for (int kind = INJURE_RASH; kind <= last; ++kind) {
            cases.push_back({model, kind});
        }
    }
    return cases;
}

class WholeVisit : public VisitTest, public testing::WithParamInterface<Case> {};

TEST_P(WholeVisit, StageByStage) {
    const Case c = GetParam();
    GameLayer* g = startVisit(c.model, c.kind);
    ASSERT_NE(g, nullptr);
    InjureInfo* ailment = InjureManger::getInstance()->getInternalInjureInfo();
    ASSERT_NE(ailment, nullptr);
    ASSERT_EQ(ailment->m_iKind, c.kind);
    ASSERT_EQ(told("ailment_drawn").size(), 1u);

    // Stage 0: the first tip names the pet; nothing to treat with yet, the tray off screen.
    DoctorTipLayer* first = tip();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getLabel()->getString(), "Oh, no! " + DoctorTipLayer::getPetName(c.model) +
                                                  " seems to be hurt! Let's "
                                                  "investigate. ");
    // Over the pet, under the layout and its back button.
    EXPECT_GT(first->getLocalZOrder(), GameLayer::kZModel);
    EXPECT_LT(first->getLocalZOrder(), g->getUIRoot()->getLocalZOrder());
    EXPECT_EQ(g->getSurgicalTray()->getPosition(), GameLayer::trayOutPosition());
    EXPECT_EQ(trayTool("content/game/tweezers_d.png"), nullptr);
    // A tap while the doctor still talks leaves the tip open.
    driver->advance(1.0f);
    ASSERT_FALSE(first->canClose());
    driver->tap(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2);
    ASSERT_EQ(tip(), first);
    EXPECT_EQ(g->getSurgicalTray()->getNumberOfRunningActions(), 0u);
    closeTip();
    ASSERT_EQ(told("tip_closed").size(), 1u);

    // Stage 1: the tray slides in with its three tools.
    ASSERT_NE(trayTool("content/game/tweezers_d.png"), nullptr);
    ASSERT_NE(trayTool("content/game/tweezers_2_d.png"), nullptr);
    ASSERT_NE(trayTool("content/game/bandaid_d.png"), nullptr);
    driver->advance(0.25f);
    EXPECT_GT(g->getSurgicalTray()->getPositionX(), GameLayer::trayInPosition().x + 1);
    driver->advance(0.3f);
    EXPECT_EQ(g->getSurgicalTray()->getPosition(), GameLayer::trayInPosition());
    treatOuterInjuries();

    // Stage 2: the tray jumped out without its tools; the instruments are there.
    EXPECT_EQ(g->getSurgicalTray()->getPosition(), GameLayer::trayOutPosition());
    EXPECT_EQ(trayTool("content/game/bandaid_d.png"), nullptr);
    ASSERT_NE(g->getXrayTool(), nullptr);
    ASSERT_NE(g->getMagnifierTool(), nullptr);
    ASSERT_NE(g->getThermometerTool(), nullptr);
    EXPECT_EQ(kids::KDActionManager::getInstance()->getObjects().size(), 3u);

    // Every instrument over every area where this ailment is not: nothing is found.
    auto* manager = InjureManger::getInstance();
    const std::vector<std::pair<kids::KDTargetRectSprite*, std::string>> tries = {
        {g->getXrayTool(), "duangu1"},        {g->getXrayTool(), "duangu2"},
        {g->getXrayTool(), "duangu3"},        {g->getMagnifierTool(), "kouchou"},
        {g->getMagnifierTool(), "insects"},   {g->getMagnifierTool(), "rash"},
        {g->getThermometerTool(), "kouchou"},
    };
    const auto finds = [&](kids::KDTargetRectSprite* tool, const std::string& area) {
        if (tool == g->getThermometerTool()) {
            return c.kind == INJURE_FEVER;
        }
        if (tool == g->getXrayTool()) {
            return c.kind == INJURE_BONE_BREAK && area == "duangu1";
        }
        return (c.kind == INJURE_HALITOSIS && area == "kouchou") ||
               (c.kind == INJURE_LOUSE && area == "insects") ||
               (c.kind == INJURE_RASH && area == "rash");
    };
    // Where to hold a tool so that its collision rectangle covers the area and, for the
    // x-ray plate, no other leg bone: the far front leg ("duangu3") overlaps the near one.
    const auto aim = [&](kids::KDTargetRectSprite* tool, const std::string& area) {
        eng::Vec2 at = centre(manager->getBoneRect(area));
        if (tool != g->getXrayTool() || area == "duangu1") {
            return at;
        }
        const eng::Rect first = manager->getBoneRect("duangu1");
        const float half = tool->getCollisionRect().size.width / 2;
        if (at.x > first.getMidX()) {
            at.x = std::max(at.x, first.getMaxX() + half + 1);
        } else {
            at.x = std::min(at.x, first.getMinX() - half - 1);
        }
        return at;
    };
    // Paths that cross no other area on the way: the plate comes down from the top, the
    // glass and the thermometer go up or down first, then across.
    const auto pathOf = [&](kids::KDTargetRectSprite* tool) {
        return tool == g->getXrayTool() ? Path::AcrossThenDown : Path::DownThenAcross;
    };
    std::pair<kids::KDTargetRectSprite*, std::string> right{nullptr, ""};
    for (const auto& t : tries) {
        if (finds(t.first, t.second)) {
            right = t;
            continue;
        }
        holdToolOver(t.first, aim(t.first, t.second), 8, pathOf(t.first));
        EXPECT_TRUE(manager->getBoneRect(t.second).intersectsRect(t.first->_getActionRectWorld()))
            << t.second;
        wiggle(4);
        lift(3.0f);  // long enough for a thermometer reading to end
        ASSERT_EQ(tip(), nullptr) << t.second;
        EXPECT_EQ(t.first->getPosition(), t.first->getStartLocation()) << t.second;
    }
    EXPECT_TRUE(told("instrument_found").empty());
    EXPECT_TRUE(told("treatment_started").empty());
    ASSERT_NE(right.first, nullptr);

    // The right one finds it, once: tip 2 over the treatment screen.
    holdToolOver(right.first, centre(manager->getBoneRect(right.second)), 8, pathOf(right.first));
    wiggle(4);
    lift(3.0f);
    DoctorTipLayer* second = tip();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_eTipType, TIP_INVESTIGATE);
    EXPECT_EQ(second->getLabel()->getString(),
              "Try to drag the instruments to investigate internal injury.");
    EXPECT_EQ(told("instrument_found").size(), 1u);
    TreatLayer* treat = g->getTreatLayer();
    if (c.kind == INJURE_BONE_BREAK) {
        ASSERT_NE(treat, nullptr);
    }
    if (treat != nullptr) {
        EXPECT_EQ(treat->getLocalZOrder(), 110);
        EXPECT_LT(treat->getLocalZOrder(), second->getLocalZOrder());
        ASSERT_EQ(told("treatment_started").size(), 1u);
        EXPECT_EQ(told("treatment_started")[0].fields["kind"], c.kind);
    } else {
        EXPECT_GE(countLog("no treatment screen for ailment kind"), 1);
    }

    // Closing tip 2 sends the instruments off screen, one screen beyond their edges.
    closeTip();
    EXPECT_EQ(g->getXrayTool()->getPosition(),
              g->getXrayTool()->getStartLocation() + eng::Vec2(0, SCREEN_SIZE.height));
    EXPECT_EQ(g->getMagnifierTool()->getPosition(),
              g->getMagnifierTool()->getStartLocation() - eng::Vec2(SCREEN_SIZE.width, 0));
    EXPECT_EQ(g->getThermometerTool()->getPosition(),
              g->getThermometerTool()->getStartLocation() - eng::Vec2(SCREEN_SIZE.width, 0));
    if (c.kind != INJURE_BONE_BREAK) {
        return;  // the other treatments have their own suites
    }

    // The fracture: the roller bandage released on the broken bone.
    kids::KDTargetRectSprite* roller = find<kids::KDTargetRectSprite>(treat);
    ASSERT_NE(roller, nullptr);
    audio->clearCalls();
    dropToolOn(roller, centre(manager->getBoneRect("duangu1")));
    EXPECT_FALSE(roller->isVisible());
    for (int i = 0; i < 300 && told("treatment_cured").empty(); ++i) {
        driver->stepFrame();
    }
    ASSERT_EQ(told("treatment_cured").size(), 1u);
    const auto played = effects();
    EXPECT_NE(std::find(played.begin(), played.end(), "ui/the stars flash.mp3"), played.end());
    EXPECT_NE(find<eng::ParticleSystemQuad>(g), nullptr);

    // 4.5 s after the cure the dress-up screen is asked for, once.
    driver->advance(4.4f);
    EXPECT_TRUE(dressCalls.empty());
    driver->advance(0.2f);
    EXPECT_EQ(dressCalls, std::vector<ModelName>{c.model});
    driver->advance(5.0f);
    EXPECT_EQ(dressCalls.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryPetEveryAilment, WholeVisit, testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace visittest
