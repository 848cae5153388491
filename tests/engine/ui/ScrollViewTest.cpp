/*
 * Scrolls two kinds of view by touch and by call, and checks offsets, limits, bouncing and what
 * listeners are told. The first fixture drives the extension view with a delegate that logs
 * offsets; the second drives the widget view and counts its events. In both, the offset is the
 * container's position: its lowest value shows the top of the content and 0 shows the bottom.
 * Movement goes on after the lift, so tests step frames before they check where the content rests.
 */
#include "UiTestHarness.h"

#include <algorithm>
#include <cmath>

using namespace eng;
using uitest::UiTest;

namespace {

// Stores the offset as it is at the moment of each call, so tests can check the whole course of a
// scroll and not just its end.
struct CountingDelegate : extension::ScrollViewDelegate {
    void scrollViewDidScroll(extension::ScrollView* view) override {
        offsets.push_back(view->getContentOffset());
    }
    std::vector<Vec2> offsets;
};

// A vertical 200 x 200 view at (100, 100) onto a 200 x 600 container.
class ExtScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto* container = Node::create();
        container->setContentSize(Size(200, 600));
        view = extension::ScrollView::create(Size(200, 200), container);
        view->setPosition(Vec2(100, 100));
        view->setDirection(extension::ScrollView::Direction::VERTICAL);
        view->setDelegate(&delegate);
        scene->addChild(view);
        // The lowest offset is view height minus container height: 200 - 600 = -400.
        view->setContentOffset(Vec2(0, -400));  // top of the content in view
        // Drops what the positioning above reported, so tests start from an empty log.
        delegate.offsets.clear();
    }

    // 240 frames are four seconds, long enough for a glide and a bounce to end.
    void settle() { step(240); }

    extension::ScrollView* view = nullptr;
    CountingDelegate delegate;
};

TEST_F(ExtScrollViewTest, RangeAndOffsetSetWithAndWithoutAnimation) {
    EXPECT_EQ(view->getMinContainerOffset(), Vec2(0, -400));
    EXPECT_EQ(view->getMaxContainerOffset(), Vec2(0, 0));

    view->setContentOffset(Vec2(0, -100));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -100));
    EXPECT_EQ(delegate.offsets.size(), 1u);

    delegate.offsets.clear();
    // Half a second is 30 frames. From -100 to -300, 15 frames lead to about -200, and the 30
    // after that run past the end, where the offset must stop exactly on the target.
    view->setContentOffsetInDuration(Vec2(0, -300), 0.5f);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -100));
    step(15);
    EXPECT_NEAR(view->getContentOffset().y, -200, 1.f);
    step(30);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -300));
    EXPECT_GE(delegate.offsets.size(), 29u);  // told at every frame of the animation
    EXPECT_EQ(delegate.offsets.back(), Vec2(0, -300));

    // Stopping the view's schedules stops an animation where it is.
    view->setContentOffset(Vec2(0, -100), true);
    // Two frames let the animation leave -100 before it is stopped, which the last check of this
    // test relies on.
    step(2);
    view->unscheduleAllCallbacks();
    float stopped = view->getContentOffset().y;
    step(30);
    EXPECT_EQ(view->getContentOffset().y, stopped);
    EXPECT_LT(stopped, -100.f);
}

TEST_F(ExtScrollViewTest, DragPastTheEndBouncesBackIntoRange) {
    // Drag the content down by 150 from its lowest allowed offset: 150 out of range at the top.
    view->setContentOffset(Vec2(0, 0));
    delegate.offsets.clear();
    drag(Vec2(200, 150), Vec2(200, 300), 15);
    EXPECT_GT(view->getContentOffset().y, 100.f);
    settle();
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    EXPECT_FALSE(view->isAutoScrolling());
    // The drag makes 15 moves, so a higher count shows that the way back is reported too.
    EXPECT_GT(delegate.offsets.size(), 15u);
}

TEST_F(ExtScrollViewTest, NotBounceableStaysInRange) {
    view->setBounceable(false);
    // Just 10 units of room are left, while the finger travels 140 in steps of 10. The offset has
    // to stop at 0, and the loop checks that no reported step went beyond it.
    view->setContentOffset(Vec2(0, -10));
    drag(Vec2(200, 150), Vec2(200, 290), 14);
    for (const Vec2& o : delegate.offsets) {
        EXPECT_LE(o.y, 0.f);
    }
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    // Without bouncing, an offset set by code is held to the range as well: -1000 becomes -400.
    view->setContentOffset(Vec2(0, -1000));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));
}

TEST_F(ExtScrollViewTest, FlickKeepsMovingAfterTheRelease) {
    view->setContentOffset(Vec2(0, -400));
    drag(Vec2(200, 120), Vec2(200, 200), 4);  // 20 units per frame upwards
    float atRelease = view->getContentOffset().y;
    step(10);
    float later = view->getContentOffset().y;
    // More than 50 units in 10 frames means that the content glides on at a good part of the
    // finger's speed.
    EXPECT_GT(later, atRelease + 50.f);
    settle();
    float rest = view->getContentOffset().y;
    EXPECT_GE(rest, -400.f);
    EXPECT_LE(rest, 0.f);
    // Half a second more without a change proves that the glide is really over.
    step(30);
    EXPECT_EQ(view->getContentOffset().y, rest);
}

TEST_F(ExtScrollViewTest, OwnerDrivenPhasesAndTinyMovesDoNotScroll) {
    view->removeTouchListener();
    // With the listener gone, touches from the view no longer reach the scroll view, so the offset
    // keeps its starting value.
    drag(Vec2(200, 120), Vec2(200, 200), 4);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -400));

    Touch t;
    t.setTouchInfo(3, Vec2(200, 150));
    EXPECT_TRUE(view->onTouchBegan(&t, nullptr));
    t.moveTo(Vec2(200, 155));  // within the move threshold
    view->onTouchMoved(&t, nullptr);
    EXPECT_FALSE(view->isTouchMoved());
    t.moveTo(Vec2(200, 175));
    view->onTouchMoved(&t, nullptr);
    t.moveTo(Vec2(200, 205));
    view->onTouchMoved(&t, nullptr);
    EXPECT_TRUE(view->isTouchMoved());
    // The move from 155 to 175 passes the threshold but does not shift the content; scrolling
    // counts from there. The next move adds 205 - 175 = 30, and -400 + 30 = -370.
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -370));
    view->onTouchCancelled(&t, nullptr);
    settle();
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -370));  // in range: stays where it is

    Touch outside;
    // The view covers 100 to 300 on both axes, so (50, 50) is outside and the touch is refused.
    outside.setTouchInfo(4, Vec2(50, 50));
    EXPECT_FALSE(view->onTouchBegan(&outside, nullptr));
}

TEST_F(ExtScrollViewTest, ShortContentStaysAtTheTop) {
    view->getContainer()->setContentSize(Size(200, 120));
    // Content shorter than the view has one resting place: 200 - 120 = 80 puts its top edge at the
    // view's top, so both limits are equal.
    EXPECT_EQ(view->getMinContainerOffset(), Vec2(0, 80));
    EXPECT_EQ(view->getMaxContainerOffset(), Vec2(0, 80));
    view->setContentOffset(Vec2(0, 80));
    drag(Vec2(200, 150), Vec2(200, 100), 5);
    settle();
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 80));
}

// The widget scroll view of layout files: a 100 x 100 window onto 100 x 400.
class UiScrollViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = ui::ScrollView::create();
        view->setContentSize(Size(100, 100));
        view->setInnerContainerSize(Size(100, 400));
        view->setPosition(Vec2(100, 100));
        view->addEventListener([this](Ref*, ui::ScrollView::EventType e) {
            if (e == ui::ScrollView::EventType::SCROLLING) {
                ++scrolls;
            } else {
                ++bounces;
            }
        });
        button = ui::Button::create("ui/btn_normal.png");
        // With the inner container at y -300, the button's y 350 appears at 50 in the window,
        // which is (150, 150) in the scene.
        button->setPosition(Vec2(50, 350));
        button->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType t) {
            buttonEvents.push_back(uitest::name(t));
        });
        view->getInnerContainer()->addChild(button);
        scene->addChild(view);
    }

    ui::ScrollView* view = nullptr;
    ui::Button* button = nullptr;
    int scrolls = 0;
    int bounces = 0;
    std::vector<std::string> buttonEvents;
};

TEST_F(UiScrollViewTest, DragFromAButtonScrollsAndCancelsIt) {
    // The view starts at the top of its content: 100 - 400 = -300.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300));
    drag(Vec2(150, 150), Vec2(150, 190), 8);
    EXPECT_EQ(buttonEvents.back(), "cancelled");
    EXPECT_GT(view->getInnerContainerPosition().y, -300.f);
    EXPECT_GT(scrolls, 0);
    step(240);
    Vec2 rest = view->getInnerContainerPosition();
    EXPECT_GE(rest.y, -300.f);
    EXPECT_LE(rest.y, 0.f);
}

// The finger never leaves a big button while it drags the view: only the view's cancel can
// keep the button from answering the lift as a click.
TEST_F(UiScrollViewTest, ADragThatStaysOnABigButtonStillNeverClicksIt) {
    ui::Button* big = ui::Button::create("ui/btn_normal.png");
    big->setScale9Enabled(true);
    // As large as the window and centred at y 350, the button fills the whole visible part at the
    // start, and it moves along with the finger.
    big->setContentSize(Size(100, 100));
    big->setPosition(Vec2(50, 350));
    std::vector<std::string> events;
    big->addTouchEventListener(
        [&](Ref*, ui::Widget::TouchEventType t) { events.push_back(uitest::name(t)); });
    view->getInnerContainer()->removeChild(button);
    view->getInnerContainer()->addChild(big);
    drag(Vec2(150, 140), Vec2(150, 180), 8);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "began");
    EXPECT_EQ(std::count(events.begin(), events.end(), "ended"), 0);
    EXPECT_EQ(events.back(), "cancelled");
}

TEST_F(UiScrollViewTest, PulledPastTheTopBouncesBack) {
    // -300 is already the lower limit, so pulling down by 80 takes the content out of range.
    drag(Vec2(150, 190), Vec2(150, 110), 8);  // pull the content down at its top edge
    EXPECT_LT(view->getInnerContainerPosition().y, -300.f);
    step(240);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300));
    // One pull past the edge gives one bounce event, not one for each frame of the return.
    EXPECT_EQ(bounces, 1);
}

TEST_F(UiScrollViewTest, WithoutBounceNeverLeavesTheRange) {
    view->setBounceEnabled(false);
    view->addEventListener([this](Ref*, ui::ScrollView::EventType) {
        // Checked inside the event, so a brief step out of range fails as well, even if the
        // content later comes to rest correctly.
        EXPECT_GE(view->getInnerContainerPosition().y, -300.f);
    });
    drag(Vec2(150, 190), Vec2(150, 110), 8);
    step(120);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300));
}

}  // namespace
