/*
 * Swipes, taps and scrolls a view of three pages and checks which page it comes to rest on. Button
 * events are recorded as page number plus phase, and page turns as the index read when the event
 * fires. A turn is reported after its animation, so the tests step frames through settle() before
 * they read the list of turns. Both lists belong to the fixture and start empty for each test.
 */
#include "UiTestHarness.h"

using namespace eng;
using uitest::UiTest;
using Type = ui::Widget::TouchEventType;

namespace {

// Two or three 400 x 300 pages at (100, 100); a button in the middle of each page.
class PageViewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        pages = ui::PageView::create();
        pages->setContentSize(Size(400, 300));
        pages->setPosition(Vec2(100, 100));
        for (int i = 0; i < 3; ++i) {
            auto* page = ui::Layout::create();
            auto* b = ui::Button::create("ui/btn_normal.png");
            b->setPosition(Vec2(200, 150));
            // The page number is captured by value, so each button keeps its own and records
            // entries such as "0began".
            b->addTouchEventListener([this, i](Ref*, Type t) {
                buttons.push_back(std::to_string(i) + uitest::name(t));
            });
            page->addChild(b);
            pages->addPage(page);
        }
        pages->addEventListener([this](Ref* sender, ui::PageView::EventType) {
            EXPECT_EQ(sender, pages);
            turns.push_back(pages->getCurPageIndex());
        });
        scene->addChild(pages);
    }

    // 60 frames are one second, enough for a page turn or a spring back to finish.
    void settle() { step(60); }

    ui::PageView* pages = nullptr;
    std::vector<std::string> buttons;
    std::vector<int> turns;
};

TEST_F(PageViewTest, SwipeFromAButtonTurnsThePageAndCancelsTheButton) {
    // (300, 250) is the middle of the first page's button: view origin (100, 100) plus (200, 150).
    drag(Vec2(300, 250), Vec2(150, 250));
    EXPECT_TRUE(turns.empty());  // reported once the turn has settled
    settle();
    EXPECT_EQ(pages->getCurPageIndex(), 1);
    EXPECT_EQ(turns, std::vector<int>{1});
    // A page at rest sits at the view's own origin, with no leftover scroll offset.
    EXPECT_EQ(pages->getPages()[1]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(buttons.front(), "0began");
    EXPECT_EQ(buttons.back(), "0cancelled");
    EXPECT_EQ(std::count(buttons.begin(), buttons.end(), "0ended"), 0);
}

TEST_F(PageViewTest, SwipeOutcomes) {
    struct Case {
        const char* what;
        int startPage;
        float dx;  // finger travel, slowly in 10 moves
        int endPage;
        bool turned;
    };
    const Case cases[] = {
        {"next", 0, -150, 1, true},
        {"previous", 1, 150, 0, true},
        {"too short springs back", 1, -40, 1, false},
        {"past the first page", 0, 200, 0, false},
        {"past the last page", 2, -200, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pages->setCurPageIndex(c.startPage);
        // Cleared after the jump to the start page, so that just the swipe can add an entry.
        turns.clear();
        // y 120 is near the bottom edge of the pages, well below the buttons at y 250.
        drag(Vec2(250, 120), Vec2(250 + c.dx, 120), 10);
        settle();
        EXPECT_EQ(pages->getCurPageIndex(), c.endPage);
        EXPECT_EQ(turns.size(), c.turned ? 1u : 0u);
        EXPECT_FALSE(pages->isAutoScrolling());
        EXPECT_EQ(pages->getPages()[c.endPage]->getPosition(), Vec2(0, 0));
    }
}

TEST_F(PageViewTest, TapOnAPageButtonStillWorks) {
    tap(300, 250);
    EXPECT_EQ(buttons, (std::vector<std::string>{"0began", "0ended"}));
    settle();
    EXPECT_TRUE(turns.empty());
}

TEST_F(PageViewTest, ScrollToPageReportsOnArrivalOnly) {
    pages->scrollToPage(2);
    // The index names the target at once, while the event waits for the arrival.
    EXPECT_EQ(pages->getCurPageIndex(), 2);
    EXPECT_TRUE(turns.empty());
    settle();
    EXPECT_EQ(turns, std::vector<int>{2});
    // Scrolling to the page already shown is no turn, so the count stays at one.
    pages->scrollToPage(2);
    settle();
    EXPECT_EQ(turns.size(), 1u);
    // Buttons of pages out of view cannot be touched through the clipping.
    tap(300, 250);
    EXPECT_EQ(buttons, (std::vector<std::string>{"2began", "2ended"}));
}

}  // namespace
