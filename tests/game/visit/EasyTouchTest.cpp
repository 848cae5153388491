// Easy touch in a real examination: a tool let go 30 units beside its target counts there only
// with the switch on, the instruments find what they pass close by, rubbing needs half the
// moves, and the doctor's tip closes on a touch as it lands.
#include <string>
#include <vector>

#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/handler/Rubbing.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/InjureSprite.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

class EasyTouchTest : public VisitTest {
protected:
    // Where to hold the tool so that its collision box ends `gap` units beside target `index`
    // on the side facing the tool, clear of its other targets; the box's middle.
    static eng::Vec2 beside(kids::KDTargetRectSprite* tool, int index, float gap) {
        const eng::Rect target = tool->getTargetRect(index);
        const eng::Size box = tool->_getActionRectWorld().size;
        const eng::Vec2 from = centre(tool->_getActionRectWorld());
        const eng::Vec2 mid = centre(target);
        const std::vector<eng::Vec2> sides = {
            {target.getMinX() - gap - box.width / 2, mid.y},
            {target.getMaxX() + gap + box.width / 2, mid.y},
            {mid.x, target.getMinY() - gap - box.height / 2},
            {mid.x, target.getMaxY() + gap + box.height / 2},
        };
        eng::Vec2 best;
        float bestDistance = -1;
        for (const eng::Vec2& at : sides) {
            const eng::Rect held(at.x - box.width / 2, at.y - box.height / 2, box.width,
                                 box.height);
            bool clear = true;
            for (int i = 0; i < tool->getTargetCount(); ++i) {
                clear = clear && kids::KDTargetRectSprite::gapBetween(
                                     held, tool->getTargetRect(i)) >= gap - 0.5f;
            }
            const float distance = at.distance(from);
            if (clear && (bestDistance < 0 || distance < bestDistance)) {
                best = at;
                bestDistance = distance;
            }
        }
        EXPECT_GE(bestDistance, 0) << "no clear side beside target " << index;
        return best;
    }
    // Drops the tool 30 beside target `index`, along a path that keeps off the pet's areas.
    void dropBeside(kids::KDTargetRectSprite* tool, int index, Path path = Path::Straight) {
        holdToolOver(tool, beside(tool, index, 30), 8, path);
        lift(3.0f);  // long enough for the thermometer's reading
    }
};

TEST_F(EasyTouchTest, AToolLetGoThirtyBesideItsTargetCountsOnlyWithEasyTouch) {
    struct Case {
        const char* what;
        ModelName model;
        int kind;
    } cases[] = {
        {"fracture: x-ray plate", MODEL_DOG1, INJURE_BONE_BREAK},
        {"lice: magnifying glass", MODEL_CAT2, INJURE_LOUSE},
        {"fever: thermometer", MODEL_DOG2, INJURE_FEVER},
    };
    for (bool easy : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (easy ? ", easy" : ", off"));
            launch(1136, 640);
            ParentsSettings::setEasyTouchOn(easy);
            GameLayer* g = startVisit(c.model, c.kind);
            ASSERT_NE(g, nullptr);
            ASSERT_EQ(told("ailment_drawn").back().fields["easy_touch"], easy);
            closeTip();
            driver->advance(0.6f);

            // The tray: tweezers beside the splinter, the band-aid beside the wound.
            InjureSprite* glass = injure(INJURE_GLASS);
            InjureSprite* wound = injure(INJURE_SKIN_WOUND);
            dropBeside(trayTool("content/game/tweezers_d.png"), 0);
            EXPECT_EQ(glass->getStatus(),
                      easy ? InjureSprite::kStatusSplinterOut : InjureSprite::kStatusUntreated);
            if (!easy) {
                dropToolOn(trayTool("content/game/tweezers_d.png"), shelltest::worldCentre(glass));
            }
            for (InjureSprite* hurt : {glass, wound}) {
                holdToolOver(trayTool("content/game/tweezers_2_d.png"),
                             shelltest::worldCentre(hurt));
                wiggle(60);
                lift();
            }
            dropBeside(trayTool("content/game/bandaid_d.png"), 1);
            EXPECT_EQ(wound->getStatus() == InjureSprite::kStatusCovered, easy);
            if (!easy) {
                dropToolOn(trayTool("content/game/bandaid_d.png"), shelltest::worldCentre(wound));
            }
            dropToolOn(trayTool("content/game/bandaid_d.png"), shelltest::worldCentre(glass));
            ASSERT_NE(g->getXrayTool(), nullptr);

            // The instrument that finds this ailment, let go beside where it is.
            clearTold();
            kids::KDTargetRectSprite* tool = c.kind == INJURE_BONE_BREAK ? g->getXrayTool()
                                             : c.kind == INJURE_LOUSE    ? g->getMagnifierTool()
                                                                         : g->getThermometerTool();
            const int index = c.kind == INJURE_LOUSE ? 1 : 0;
            dropBeside(tool, index,
                       tool == g->getXrayTool() ? Path::AcrossThenDown : Path::DownThenAcross);
            EXPECT_EQ(told("instrument_found").size(), easy ? 1u : 0u);
        }
    }
}

TEST_F(EasyTouchTest, RubbingWithEasyTouchNeedsHalfTheMoves) {
    // Opacity 255 fading by 5 down to 10 and wiped by the next rub: 50 rubs.
    struct Case {
        int opacity, rubs, expected;
    } cases[] = {
        {255, 1, 250}, {255, 2, 245}, {15, 1, 10}, {15, 2, -1},
        {11, 2, -1},   {10, 1, -1},   {10, 2, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rubbing::afterMove(c.opacity, 5, 10, c.rubs), c.expected)
            << c.opacity << " x" << c.rubs;
    }
    // On the pet: the moves of iodine it takes to clean the wound, switch off then on.
    int moves[2] = {0, 0};
    for (bool easy : {false, true}) {
        launch(1136, 640);
        ParentsSettings::setEasyTouchOn(easy);
        ASSERT_NE(startVisit(MODEL_CAT2, INJURE_FEVER), nullptr);
        closeTip();
        driver->advance(0.6f);
        InjureSprite* wound = injure(INJURE_SKIN_WOUND);
        holdToolOver(trayTool("content/game/tweezers_2_d.png"), shelltest::worldCentre(wound));
        // The last moves of the approach already dabbed: 5 a move, or 10 with easy touch.
        int& n = moves[easy ? 1 : 0];
        n = (255 - wound->getOpacity()) / (easy ? 10 : 5);
        while (wound->getStatus() == InjureSprite::kStatusUntreated && n < 200) {
            wiggle(1);
            ++n;
        }
        lift();
        EXPECT_EQ(wound->getStatus(), InjureSprite::kStatusSplinterOut) << easy;
    }
    EXPECT_EQ(moves[0], 50);
    EXPECT_EQ(moves[1], 25);
}

TEST_F(EasyTouchTest, TheTipClosesOnATouchAsItLandsOnlyWithEasyTouch) {
    for (bool easy : {false, true}) {
        launch(1136, 640);
        ParentsSettings::setEasyTouchOn(easy);
        ASSERT_NE(startVisit(MODEL_DOG1, INJURE_FEVER), nullptr);
        DoctorTipLayer* open = tip();
        ASSERT_NE(open, nullptr);
        // Pressed while he still speaks: nothing either way.
        driver->touchDown(eng::Vec2(300, 300));
        driver->stepFrame();
        driver->touchUp(eng::Vec2(300, 300));
        driver->stepFrame();
        ASSERT_NE(tip(), nullptr);
        driver->advance(6.0f);
        ASSERT_TRUE(tip()->canClose());
        // Pressed and held once he has finished.
        driver->touchDown(eng::Vec2(300, 300));
        driver->stepFrame();
        EXPECT_EQ(tip() == nullptr, easy) << easy;
        driver->touchUp(eng::Vec2(300, 300));
        driver->stepFrame();
        EXPECT_EQ(tip(), nullptr) << easy;
    }
}

}  // namespace
}  // namespace visittest
