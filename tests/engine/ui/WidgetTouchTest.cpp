/*
 * Checks which touch events a widget reports, and in what order, when fingers press, leave,
 * return, lift or are cancelled. The fixture puts a button in a full-screen panel and records each
 * event name in a list, which the tests compare as one joined string. Further tests change the
 * widget tree or the button's state from inside a listener, or shut a gate during a touch. A
 * counting listener on a node behind the panel shows whether a touch was taken by the widgets or
 * passed through them.
 */
#include "UiTestHarness.h"

using namespace eng;
using uitest::UiTest;
using Type = ui::Widget::TouchEventType;

namespace {

class WidgetTouchTest : public UiTest {
protected:
    // A 40 x 20 button centred at (100, 100) inside a full-screen panel.
    void SetUp() override {
        // The base set-up has to come first: it resets the director and creates the scene that the
        // panel is added to at the end.
        UiTest::SetUp();
        root = ui::Layout::create();
        root->setContentSize(Size(960, 640));
        button = ui::Button::create("ui/btn_normal.png", "ui/btn_pressed.png");
        button->setPosition(Vec2(100, 100));
        button->addTouchEventListener([this](Ref* sender, Type t) {
            EXPECT_EQ(sender, button);
            events.push_back(uitest::name(t));
        });
        root->addChild(button);
        scene->addChild(root);
    }

    // A listener on a node beneath the panel that takes every touch it hears, counted in
    // `beneath`.
    void listenBeneath() {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++beneath;
            return true;
        };
        auto* below = Node::create();
        // The order of -1 draws this node behind the panel, and scene graph priority follows
        // drawing order, so the listener hears a touch only after the widgets have let it pass.
        scene->addChild(below, -1);
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            listener, below);
    }

    // Joins the recorded names with single spaces, as in "began ended"; no events give an empty
    // string, so silence can be compared like any other sequence.
    std::string joined() const {
        std::string out;
        for (const auto& e : events) {
            out += (out.empty() ? "" : " ") + e;
        }
        return out;
    }

    ui::Layout* root = nullptr;
    ui::Button* button = nullptr;
    std::vector<std::string> events;
    int beneath = 0;  // touches the listener beneath took
};

TEST_F(WidgetTouchTest, ButtonEventSequences) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // down, moves..., up
        bool cancel;             // the last point is a cancel, not a lift
        const char* expected;
    };
    // The button covers 80 to 120 across and 90 to 110 up, so (80, 90) is its very corner and
    // still counts, while (300, 300) is well outside. Points between the first and the last are
    // moves: "out and back" has two of them and so reports "moved" twice. It ends rather than
    // cancels because the lift at (105, 100) is on the button again.
    const Case cases[] = {
        {"tap", {{100, 100}, {100, 100}}, false, "began ended"},
        {"edge counts", {{80, 90}, {80, 90}}, false, "began ended"},
        {"lifted elsewhere", {{100, 100}, {300, 300}, {300, 300}}, false, "began moved cancelled"},
        {"out and back",
         {{100, 100}, {300, 300}, {105, 100}, {105, 100}},
         false,
         "began moved moved ended"},
        {"began outside", {{300, 300}, {100, 100}, {100, 100}}, false, ""},
        {"system cancel", {{100, 100}, {100, 100}}, true, "began cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        touchDown(c.path.front().x, c.path.front().y);
        for (size_t i = 1; i + 1 < c.path.size(); ++i) {
            touchMove(c.path[i].x, c.path[i].y);
        }
        if (c.cancel) {
            touchCancel(c.path.back().x, c.path.back().y);
        } else {
            touchUp(c.path.back().x, c.path.back().y);
        }
        EXPECT_EQ(joined(), c.expected);
        EXPECT_FALSE(button->isHighlighted());
    }
}

TEST_F(WidgetTouchTest, NoEventsWhenDisabledHiddenOrClippedAway) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"touch off", [&] { button->setTouchEnabled(false); },
         [&] { button->setTouchEnabled(true); }},
        {"parent hidden", [&] { root->setVisible(false); }, [&] { root->setVisible(true); }},
        {"clipped by parent",
         [&] {
             // The tap at x = 95 hits the button's own area, which starts at 80, but lies beyond
             // the panel's edge at 90. Only the clipping can silence it.
             root->setContentSize(Size(90, 640));  // cuts the button at x = 90
             root->setClippingEnabled(true);
         },
         [&] {
             root->setContentSize(Size(960, 640));
             root->setClippingEnabled(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.setUp();
        tap(95, 100);
        EXPECT_EQ(joined(), "");
        // Tapping again after the undo proves that the silence came from the state under test and
        // not from a tap that missed.
        c.undo();
        tap(95, 100);
        EXPECT_EQ(joined(), "began ended");
    }
}

TEST_F(WidgetTouchTest, PressFeedbackShowsPressedPictureLargerWithoutScalingTheButton) {
    touchDown(100, 100);
    EXPECT_EQ(button->getShownState(), 1);
    ASSERT_NE(button->getCurrentRenderer(), nullptr);
    // The enlargement belongs to the picture inside the button. The button's own scale stays at 1,
    // so a press does not disturb whatever scale its owner has set.
    EXPECT_FLOAT_EQ(button->getCurrentRenderer()->getScale(), 1.1f);
    EXPECT_TRUE(button->getCurrentRenderer()->isVisible());
    EXPECT_EQ(button->getScale(), 1.f);
    touchMove(300, 300);  // off the button: normal look again
    EXPECT_EQ(button->getShownState(), 0);
    EXPECT_FLOAT_EQ(button->getCurrentRenderer()->getScale(), 1.f);
    touchUp(300, 300);
    button->setBright(false);
    EXPECT_EQ(button->getShownState(), 2);
}

TEST_F(WidgetTouchTest, DisablingInTheEndedHandlerIgnoresTheNextTap) {
    // This listener replaces the one from the set-up. If both ran, each event would be recorded
    // twice and the joined string would not match.
    button->addTouchEventListener([this](Ref*, Type t) {
        events.push_back(uitest::name(t));
        if (t == Type::ENDED) {
            button->setEnabled(false);
        }
    });
    tap(100, 100);
    tap(100, 100);
    EXPECT_EQ(joined(), "began ended");
}

TEST_F(WidgetTouchTest, ListenerMayRemoveTheButtonsParentInAnyPhase) {
    // A close button that removes its whole pop-up on the first event it hears, or on ended.
    for (Type removeOn : {Type::BEGAN, Type::ENDED}) {
        SCOPED_TRACE(uitest::name(removeOn));
        events.clear();
        // Removing the panel from the scene drops the scene's reference. This one keeps the panel
        // and its button alive until the panel is added back at the end of the round.
        root->retain();
        button->addTouchEventListener([this, removeOn](Ref*, Type t) {
            events.push_back(uitest::name(t));
            if (t == removeOn) {
                root->removeFromParent();
            }
        });
        touchDown(100, 100);
        touchMove(102, 100);
        touchUp(102, 100);
        tap(100, 100);
        // Removed on began, the button hears neither the move nor the lift of the touch under way.
        // Removed on ended, it has already heard the whole touch. In both rounds the later tap
        // adds nothing, because the panel is out of the scene.
        EXPECT_EQ(joined(), removeOn == Type::BEGAN ? "began" : "began moved ended");
        EXPECT_EQ(root->getParent(), nullptr);
        scene->addChild(root);
        root->release();
    }
}

TEST_F(WidgetTouchTest, PanelThatCatchesTouchesHidesThemFromWhatIsBeneath) {
    listenBeneath();
    tap(500, 500);
    // A panel that does not take touches lets this one through, so the count rises to 1. Once the
    // panel takes them, the same tap leaves the count where it was.
    EXPECT_EQ(beneath, 1);
    root->setTouchEnabled(true);
    tap(500, 500);
    EXPECT_EQ(beneath, 1);
    // A button on the panel still gets its touches first.
    tap(100, 100);
    EXPECT_EQ(joined(), "began ended");
}

TEST_F(WidgetTouchTest, CheckBoxFlipsAndReportsAfterTheTouchEnded) {
    auto* check = ui::CheckBox::create("ui/box.png", "ui/tick.png");
    check->setPosition(Vec2(300, 300));
    std::vector<std::string> seen;
    check->addTouchEventListener([&](Ref*, Type t) { seen.push_back(uitest::name(t)); });
    // Touch events and selection events go into the same list, so the final comparison also fixes
    // their order: the box flips only after "ended" has been reported.
    check->addEventListener([&](Ref* sender, ui::CheckBox::EventType e) {
        EXPECT_EQ(sender, check);
        seen.push_back(e == ui::CheckBox::EventType::SELECTED ? "selected" : "unselected");
    });
    root->addChild(check);

    tap(300, 300);
    EXPECT_TRUE(check->isSelected());
    EXPECT_TRUE(check->isTickShown());
    tap(310, 310);
    EXPECT_FALSE(check->isSelected());
    EXPECT_FALSE(check->isTickShown());
    // Lifted outside: no flip, no event.
    touchDown(300, 300);
    touchMove(500, 500);
    touchUp(500, 500);
    EXPECT_FALSE(check->isSelected());
    // Set from code: no event.
    check->setSelected(true);
    EXPECT_TRUE(check->isTickShown());

    const std::vector<std::string> expected = {"began", "ended", "selected",
                                               "began", "ended", "unselected",
                                               "began", "moved", "cancelled"};
    EXPECT_EQ(seen, expected);
}

TEST_F(WidgetTouchTest, GateShutsOutWholeTouchesThatBeganWhileClosed) {
    // A check box beside the button, and a listener beneath both that must hear nothing.
    auto* check = ui::CheckBox::create("ui/box.png", "ui/tick.png");
    check->setPosition(Vec2(300, 300));
    int flips = 0;
    check->addEventListener([&](Ref*, ui::CheckBox::EventType) { ++flips; });
    root->addChild(check);
    listenBeneath();
    bool open = false;
    button->setTouchGate([&] { return open; });
    check->setTouchGate([&] { return open; });

    // Shut: taken, silent, no highlight; opening mid-touch does not revive it.
    touchDown(100, 100);
    EXPECT_FALSE(button->isHighlighted());
    // The gate was shut at the touch-down, which settles the whole touch. Opening it before the
    // lift yields no event, and the listener beneath does not get the touch either.
    open = true;
    touchUp(100, 100);
    open = false;
    tap(300, 300);
    EXPECT_EQ(joined(), "");
    EXPECT_EQ(flips, 0);
    EXPECT_FALSE(check->isSelected());
    EXPECT_EQ(beneath, 0);

    open = true;
    tap(100, 100);
    tap(300, 300);
    EXPECT_EQ(joined(), "began ended");
    // One flip and one "began ended" show that the refused touches left nothing behind that would
    // block or double the next ones.
    EXPECT_EQ(flips, 1);
}

}  // namespace
