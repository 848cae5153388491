// The collar button on its own: how far and which way a touch moves decides between a tap, a
// scroll (nothing for the button) and a pull, with the distances truncated to whole units.
#include "Classes/views/ButtonSprite2.h"
#include "engine/ui/UI.h"
#include "tests/game/treatments/TreatmentFixture.h"

namespace treattest {
namespace {

// Writes down which listener the button called, and whether it was visible meanwhile.
class Listener : public eng::Ref {
public:
    std::vector<std::string> calls;
    void click(eng::Ref* b) { note("click", b); }
    void moved(eng::Ref* b) { note("moved", b); }
    void ended(eng::Ref* b) { note("ended", b); }
    void touch(eng::Ref* b) { note("touch", b); }

private:
    void note(const char* what, eng::Ref* b) {
        auto* button = static_cast<ButtonSprite2*>(b);
        const bool hasTouch = dynamic_cast<eng::Touch*>(button->getUserObject()) != nullptr;
        calls.push_back(std::string(what) + (button->isVisible() ? "" : "(hidden)") +
                        (hasTouch ? "" : "(no touch)"));
    }
};

struct GestureMoves {
    const char* name;
    std::vector<eng::Vec2> moves;  // from the touch's start
    std::vector<std::string> calls;
};

class ButtonSprite2Test : public TreatmentTest,
                          public ::testing::WithParamInterface<GestureMoves> {};

TEST_P(ButtonSprite2Test, TellsTapScrollAndPullApart) {
    launch(960, 640);
    eng::Scene* scene = eng::Scene::create();
    ButtonSprite2* button = ButtonSprite2::create("content/necklet/icon/necklet_0.png");
    ASSERT_NE(button, nullptr);
    button->setPosition(eng::Vec2(480, 320));
    scene->addChild(button);
    eng::RefPtr<Listener> listener(new Listener());
    listener->release();
    button->setOnClickListener(listener.get(), &Listener::click);
    button->setOnMovedListener(listener.get(), &Listener::moved);
    button->setOnEndedListener(listener.get(), &Listener::ended);
    button->setOnTouchListener(listener.get(), &Listener::touch);
    eng::Director::getInstance()->replaceScene(scene);
    driver->stepFrames(2);

    const eng::Vec2 start(470.25f, 310.5f);
    driver->touchDown(start);
    driver->stepFrame();
    for (const eng::Vec2& m : GetParam().moves) {
        driver->touchMove(start + m);
        driver->stepFrame();
    }
    driver->touchUp(start + (GetParam().moves.empty() ? eng::Vec2::ZERO : GetParam().moves.back()));
    driver->stepFrame();
    EXPECT_EQ(listener->calls, GetParam().calls);
    EXPECT_TRUE(button->isVisible());  // shown again at the end
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ButtonSprite2Test,
    ::testing::Values(
        GestureMoves{"StillTap", {}, {"touch"}},
        GestureMoves{"NineUnitsIsATap", {{9, 0}, {9, -9}}, {"touch"}},
        GestureMoves{"UnderTenTruncatedIsATap", {{9.75f, 0}, {-9.75f, 9.5f}}, {"touch"}},
        GestureMoves{"TenAcrossPulls", {{10, 0}}, {"click(hidden)", "ended"}},
        GestureMoves{"PullFollowed",
                     {{-12, 2}, {-40, 3}, {-80, 5}},
                     {"click(hidden)", "moved(hidden)", "moved(hidden)", "ended"}},
        GestureMoves{"UpScrolls", {{2, 12}, {3, 40}}, {}},
        GestureMoves{"DiagonalTieIsAPull", {{12, 12}}, {"click(hidden)", "ended"}},
        GestureMoves{
            "ScrollThenAcrossStillPulls", {{1, 15}, {60, 20}}, {"click(hidden)", "ended"}}),
    [](const ::testing::TestParamInfo<GestureMoves>& info) { return info.param.name; });

// A button that refuses touches, or a touch beside it, reports nothing.
TEST_F(ButtonSprite2Test, RefusedTouchesReportNothing) {
    launch(960, 640);
    eng::Scene* scene = eng::Scene::create();
    ButtonSprite2* button = ButtonSprite2::create("content/necklet/icon/necklet_0.png");
    ASSERT_NE(button, nullptr);
    button->setPosition(eng::Vec2(480, 320));
    scene->addChild(button);
    eng::RefPtr<Listener> listener(new Listener());
    listener->release();
    button->setOnTouchListener(listener.get(), &Listener::touch);
    button->setOnClickListener(listener.get(), &Listener::click);
    eng::Director::getInstance()->replaceScene(scene);
    driver->stepFrames(2);

    driver->tap(eng::Vec2(480 + 45, 320));  // beside its 80-unit box
    button->setIsAllowTouch(false);
    driver->tap(eng::Vec2(480, 320));
    driver->drag(eng::Vec2(480, 320), eng::Vec2(380, 320), 5);
    EXPECT_TRUE(listener->calls.empty());
    button->setIsAllowTouch(true);
    driver->tap(eng::Vec2(480, 320));
    EXPECT_EQ(listener->calls, std::vector<std::string>{"touch"});
    // Hidden at the end when asked not to show itself again.
    button->setIsEndShow(false);
    driver->drag(eng::Vec2(480, 320), eng::Vec2(380, 320), 5);
    EXPECT_FALSE(button->isVisible());
}

// In a column that clips its content, the part of a button scrolled out of the window is not
// there to be touched.
TEST_F(ButtonSprite2Test, ThePartOutsideAClippingColumnTakesNoTouch) {
    launch(960, 640);
    eng::Scene* scene = eng::Scene::create();
    eng::ui::Layout* column = eng::ui::Layout::create();
    column->setContentSize(eng::Size(90, 200));
    column->setPosition(eng::Vec2(400, 200));
    column->setClippingEnabled(true);
    scene->addChild(column);
    ButtonSprite2* button = ButtonSprite2::create("content/necklet/icon/necklet_0.png");
    ASSERT_NE(button, nullptr);
    button->setPosition(eng::Vec2(45, 190));  // its top half sticks out above the column
    column->addChild(button);
    eng::RefPtr<Listener> listener(new Listener());
    listener->release();
    button->setOnTouchListener(listener.get(), &Listener::touch);
    eng::Director::getInstance()->replaceScene(scene);
    driver->stepFrames(2);

    driver->tap(eng::Vec2(445, 420));  // on the button, above the column's window
    EXPECT_TRUE(listener->calls.empty());
    driver->tap(eng::Vec2(445, 380));  // on the button inside the window
    EXPECT_EQ(listener->calls, std::vector<std::string>{"touch"});
}

}  // namespace
}  // namespace treattest
