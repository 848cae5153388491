// Whole visits through touches only: from the pet selection, with the hidden ailment chosen
// by seeding the random source, through the outer injuries, the instrument that finds the
// ailment and its treatment, to the ribbons and the dress-up screen 4.5 s later.
#include "Classes/DesignSpace.h"
#include "Classes/base/GameText.h"
#include "Classes/layers/GameLayer.h"
#include "Classes/layers/TreatFactory.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/InjureManger.h"
#include "engine/render/Render.h"
#include "tests/support/ScreenshotTool.h"
#include "tests/game/treatments/TreatmentFixture.h"
#include "tests/game/treatments/TreatmentPlayer.h"
#include "tests/support/VisitFixture.h"

#ifndef KV_TREAT_SCREENSHOT_DIR
#define KV_TREAT_SCREENSHOT_DIR "screenshots"
#endif

namespace treattest {
namespace {

struct VisitCase {
    ModelName model;
    int kind;
};

std::string visitName(const VisitCase& c) {
    const char* const kinds[] = {"", "", "Rash", "Fracture", "Lice", "Fever", "Breath"};
    return modelName(c.model) + kinds[c.kind];
}

std::string petName(ModelName model) {
    const char* const names[] = {"Rover", "Jackie", "Ringo", "Miss Pirss"};
    return names[static_cast<int>(model)];
}

class VisitToRibbonsTest : public visittest::VisitTest,
                           public ::testing::WithParamInterface<VisitCase> {
protected:
    int ribbons(GameLayer* g) const {
        int n = 0;
        for (eng::Node* child : g->getChildren()) {
            n += dynamic_cast<eng::ParticleSystemQuad*>(child) != nullptr ? 1 : 0;
        }
        return n;
    }
};

TEST_P(VisitToRibbonsTest, FromThePetToTheRibbons) {
    const VisitCase c = GetParam();
    GameLayer* g = startVisit(c.model, c.kind);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(InjureManger::getInstance()->getInternalInjureInfo(), nullptr);
    ASSERT_EQ(InjureManger::getInstance()->getInternalInjureInfo()->m_iKind, c.kind);
    closeTip();
    treatOuterInjuries();
    ASSERT_FALSE(HasFatalFailure());

    // The instrument that finds this ailment, where it is found.
    kids::KDTargetRectSprite* tool = g->getMagnifierTool();
    const char* area = c.kind == INJURE_RASH    ? "rash"
                       : c.kind == INJURE_LOUSE ? "insects"
                                                : "kouchou";
    Path path = Path::DownThenAcross;
    if (c.kind == INJURE_BONE_BREAK) {
        tool = g->getXrayTool();
        area = "duangu1";
        path = Path::AcrossThenDown;
    } else if (c.kind == INJURE_FEVER) {
        tool = g->getThermometerTool();
    }
    ASSERT_NE(tool, nullptr);
    holdToolOver(tool, centre(InjureManger::getInstance()->getBoneRect(area)), 8, path);
    wiggle(4);
    lift(3.0f);  // a thermometer reading takes its time
    ASSERT_EQ(told("instrument_found").size(), 1u);
    TreatLayer* treat = g->getTreatLayer();
    ASSERT_NE(treat, nullptr);
    closeTip();
    // As the treatment screen comes into sight the doctor says what to do, with no pop-up.
    ASSERT_FALSE(told("voice_started").empty());
    EXPECT_EQ(told("voice_started").back().fields["text"],
              GameText::withName(TreatFactory::whatToDo(c.kind), petName(c.model)));
    EXPECT_EQ(tip(), nullptr);
    {
        // The treatment screen as it shows over the examination, for review.
        shelltest::ScreenshotTool shots(*driver, KV_TREAT_SCREENSHOT_DIR);
        EXPECT_TRUE(shots.shoot("visit_" + visitName(c)));
    }

    TreatmentPlayer hand(*driver);
    ASSERT_TRUE(hand.finish(treat));
    driver->advance(0.5f);
    ASSERT_EQ(told("treatment_cured").size(), 1u);
    EXPECT_EQ(told("treatment_cured")[0].fields["kind"], c.kind);
    EXPECT_EQ(ribbons(g), 1);
    // With the ribbons, the praise, spoken only.
    EXPECT_EQ(told("voice_started").back().fields["text"],
              "Congratulations! You healed " + petName(c.model) + "! ");
    EXPECT_EQ(tip(), nullptr);
    if (c.kind == INJURE_RASH) {
        int collarLines = 0;
        for (const auto& said : told("voice_started")) {
            collarLines +=
                said.fields["text"] == "Now give " + petName(c.model) + " a pretty collar!";
        }
        EXPECT_EQ(collarLines, 1) << "said once as the collars come";
    }
    EXPECT_TRUE(dressCalls.empty());
    driver->advance(GameLayer::kDressDelay);
    EXPECT_EQ(dressCalls, std::vector<ModelName>{c.model});
}

std::vector<VisitCase> visitCases() {
    std::vector<VisitCase> cases;
    for (ModelName model : {MODEL_DOG1, MODEL_CAT2, MODEL_DOG2, MODEL_CAT1}) {
        for (int kind = INJURE_RASH; kind <= INJURE_HALITOSIS; ++kind) {
            if (kind == INJURE_HALITOSIS && !isDogModel(model)) {
                continue;  // cats never draw bad breath
            }
            cases.push_back({model, kind});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Pets, VisitToRibbonsTest, ::testing::ValuesIn(visitCases()),
                         [](const ::testing::TestParamInfo<VisitCase>& info) {
                             return visitName(info.param);
                         });

}  // namespace
}  // namespace treattest
