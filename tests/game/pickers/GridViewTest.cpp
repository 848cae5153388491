// The item grid on real touches and wheel turns: its row arithmetic, tap versus drag, the
// snap to whole rows, the lock while a snap runs, and the wheel.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Classes/Depends/extend/IAPAdapter.h"
#include "Classes/Depends/extend/KDGridView.h"
#include "engine/render/Render.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "tests/game/pickers/PickerFixture.h"

using kids::IAPAdapter;
using kids::KDGridView;

namespace pickertest {
namespace {

constexpr float kW = IAPAdapter::kItemWidth;
constexpr float kH = IAPAdapter::kItemHeight;

// `count` blank pictures of exactly the adapter's nominal item size.
std::vector<eng::Sprite*> blanks(int count) {
    std::vector<eng::Sprite*> list;
    for (int i = 0; i < count; ++i) {
        eng::Sprite* s = eng::Sprite::create();
        s->setContentSize(eng::Size(kW, kH));
        list.push_back(s);
    }
    return list;
}

struct Recorder : kids::KDGridViewScrollCallback {
    void onGridViewScrolling(float, float y) override { scrolled.push_back(y); }
    void onGridViewScrollEnded(float, float y) override { ended.push_back(y); }
    std::vector<float> scrolled;
    std::vector<float> ended;
};

// A vertical grid of 240 x 200 with two columns, centred at (300, 300).
class GridTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        open();
        grid = KDGridView::create(eng::Size(240, 200));
        grid->m_iColumns = 2;
        grid->setPosition(eng::Vec2(300, 300));
        grid->setItemClickCall([this](int tag, eng::MenuItem*, int index) {
            clicks.push_back(index);
            tags.push_back(tag);
        });
        grid->setTag(77);
        screen->addChild(grid);
    }

    void fill(int count) { grid->setAdapter(IAPAdapter::create(blanks(count), "test")); }

    // Centre of item `index` in world coordinates, where it is now.
    eng::Vec2 itemCentre(int index) {
        for (eng::Node* child : grid->getMenu()->getChildren()) {
            auto* text = dynamic_cast<kids::KDGridItemIndex*>(child->getUserObject());
            if (text != nullptr && text->getText() == std::to_string(index)) {
                return shelltest::worldCentre(child);
            }
        }
        ADD_FAILURE() << "no item " << index;
        return eng::Vec2();
    }

    // Offset of the content's top row at the top of the view plus `rows` whole steps.
    float rowsFromTop(float rows) { return grid->getMinAxisOffset() + rows * kH; }

    KDGridView* grid = nullptr;
    std::vector<int> clicks;
    std::vector<int> tags;
};

TEST_F(GridTest, RowsContentSizeAndPlacesFollowTheItemCount) {
    struct Case {
        int count;
        int columns;
        float vSpace;
        int rows;
    };
    const Case cases[] = {
        {6, 4, 0, 2}, {8, 4, 0, 2}, {9, 4, 0, 3}, {1, 2, 0, 1}, {10, 2, 20, 5}, {24, 5, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", columns " + std::to_string(c.columns));
        grid->m_iColumns = c.columns;
        grid->m_fTopMargin = 7;
        grid->m_fBottomMargin = 11;
        grid->m_fVerticalSpace = c.vSpace;
        grid->setAdjustStep(-1);
        fill(c.count);
        const float height = 7 + c.rows * kH + c.vSpace * (c.rows - 1) + 11;
        EXPECT_FLOAT_EQ(grid->getContainer()->getContentSize().height, height);
        EXPECT_FLOAT_EQ(grid->m_fAdjustStep, c.vSpace + kH);
        EXPECT_FLOAT_EQ(grid->getMinAxisOffset(), 200 - height);
        EXPECT_EQ(grid->canScroll(), height > 200);
        // The top of the content is at the top of the view.
        EXPECT_FLOAT_EQ(grid->getAxisOffset(), 200 - height);
        EXPECT_EQ(static_cast<int>(grid->getMenu()->getChildrenCount()), c.count);
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(grid->calculateRow(i), i / c.columns);
            EXPECT_EQ(grid->calculateColumn(i), i % c.columns);
        }
        // The last item: its top-left corner from the margins, sizes and spaces.
        const int last = c.count - 1;
        eng::Node* item = grid->getMenu()->getChildren().back();
        const float row = static_cast<float>(last / c.columns);
        EXPECT_FLOAT_EQ(item->getPositionX(), (last % c.columns) * kW);
        EXPECT_FLOAT_EQ(item->getPositionY(), height - 7 - row * kH - row * c.vSpace);
    }

    // Items fill a column first when the grid runs sideways.
    grid->setDirection(KDGridView::Direction::HORIZONTAL);
    grid->m_iRows = 2;
    grid->m_fLeftMargin = 5;
    grid->m_fRightMargin = 3;
    grid->m_fHorizontalSpace = 10;
    grid->setAdjustStep(-1);
    fill(7);
    EXPECT_EQ(countLog("col:4"), 1);
    EXPECT_FLOAT_EQ(grid->getContainer()->getContentSize().width, 5 + 4 * kW + 3 * 10 + 3);
    EXPECT_FLOAT_EQ(grid->m_fAdjustStep, 10 + kW);
    EXPECT_EQ(grid->getScrollView()->getContentOffset(), eng::Vec2::ZERO);
    const int rowOf[7] = {0, 1, 0, 1, 0, 1, 0};
    const int columnOf[7] = {0, 0, 1, 1, 2, 2, 3};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(grid->calculateRow(i), rowOf[i]);
        EXPECT_EQ(grid->calculateColumn(i), columnOf[i]);
    }
}

TEST_F(GridTest, WithoutRowsOrColumnsNothingIsLaidOut) {
    grid->m_iColumns = 0;
    fill(5);
    EXPECT_EQ(grid->getMenu()->getChildrenCount(), 0u);
    EXPECT_EQ(countLog("m_iColumns is 0"), 1);
    EXPECT_EQ(grid->calculateRow(3), 0);
    EXPECT_EQ(grid->calculateColumn(3), 0);

    grid->setDirection(KDGridView::Direction::HORIZONTAL);
    grid->m_iRows = 0;
    grid->refresh();
    EXPECT_EQ(grid->getMenu()->getChildrenCount(), 0u);
    EXPECT_EQ(countLog("m_iRows is 0"), 1);

    // Touching and turning the wheel over the empty grid is harmless.
    drag(eng::Vec2(300, 300), eng::Vec2(300, 340));
    wheel(eng::Vec2(300, 300), -1);
    frames(30);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(grid->isLocked());
}

TEST_F(GridTest, ATapSelectsOnlyWhenTheFingerMovedLessThanTenAlongTheAxis) {
    struct Case {
        float along;
        float across;
        bool picks;
    };
    const Case cases[] = {
        {0, 0, true},    {9, 0, true},   {-9, 0, true},  {9.9f, 0, true}, {10, 0, false},
        {-10, 0, false}, {11, 0, false}, {40, 0, false}, {0, 30, true},   {5, -30, true},
    };
    fill(30);
    for (const Case& c : cases) {
        SCOPED_TRACE("along " + std::to_string(c.along) + ", across " + std::to_string(c.across));
        grid->getScrollView()->setContentOffset(eng::Vec2(0, rowsFromTop(3)));
        clicks.clear();
        const eng::Vec2 start = itemCentre(7);  // row 3, second column
        const eng::Vec2 end = start + eng::Vec2(c.across, c.along);
        down(start);
        move(start.lerp(end, 0.5f));
        move(end);
        // During the move the press holds until the finger is beyond 10 units.
        const bool pressed = grid->getMenu()->getSelectedItem() != nullptr;
        EXPECT_EQ(pressed, std::fabs(c.along) <= 10);
        up(end);
        frames(40);
        EXPECT_EQ(clicks, c.picks ? std::vector<int>{7} : std::vector<int>{});
        EXPECT_FALSE(grid->isLocked());
    }
    EXPECT_EQ(tags.front(), 77);
}

TEST_F(GridTest, ASnapMakesTheDragAWholeNumberOfRows) {
    struct Case {
        float steps;     // how far the content travelled, in rows
        float expected;  // where it comes to rest, in rows from where it started
        float seconds;   // how long the snap takes
    };
    const Case cases[] = {
        {1.3f, 1, 0.3f}, {1.7f, 2, 0.3f},   {1.5f, 2, 0.5f}, {-1.7f, -2, 0.3f}, {-1.3f, -1, 0.3f},
        {0.2f, 0, 0.2f}, {-0.5f, -1, 0.5f}, {2.0f, 2, 0.0f}, {0.45f, 0, 0.45f},
    };
    fill(30);  // 15 rows in a view of about two
    Recorder recorder;
    grid->setScrollCallback(&recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE("drag of " + std::to_string(c.steps) + " rows");
        const float start = rowsFromTop(5);
        const float moved = start + c.steps * kH;
        grid->getScrollView()->setContentOffset(eng::Vec2(0, moved));
        recorder.ended.clear();
        grid->adjustScrollView(moved - start);
        EXPECT_TRUE(grid->isLocked());
        const int frames = static_cast<int>(std::lround(c.seconds * 60));
        if (frames > 2) {
            driver->stepFrames(frames - 2);
            EXPECT_TRUE(grid->isLocked());
            EXPECT_TRUE(recorder.ended.empty());
            driver->stepFrames(4);
        } else {
            driver->stepFrames(frames + 2);
        }
        EXPECT_FALSE(grid->isLocked());
        EXPECT_NEAR(grid->getAxisOffset(), start + c.expected * kH, 1e-3);
        ASSERT_EQ(recorder.ended.size(), 1u);
        EXPECT_NEAR(recorder.ended[0], start + c.expected * kH, 1e-3);
    }

    // A real drag ends on a whole row as well.
    const float start = grid->getAxisOffset();
    drag(eng::Vec2(300, 220), eng::Vec2(300, 370), 5);
    frames(60);
    const float rows = (grid->getAxisOffset() - start) / kH;
    EXPECT_GT(rows, 0.5f);
    EXPECT_NEAR(rows, std::round(rows), 1e-3);
    EXPECT_FALSE(recorder.scrolled.empty());
}

TEST_F(GridTest, ASidewaysGridTapsAndSnapsAlongX) {
    grid->setDirection(KDGridView::Direction::HORIZONTAL);
    grid->m_iRows = 2;
    fill(12);  // 6 columns of 120 in a view of 240: offsets -480 (end) to 0 (start)
    ASSERT_TRUE(grid->canScroll());
    EXPECT_FLOAT_EQ(grid->getMinAxisOffset(), -480);
    EXPECT_FLOAT_EQ(grid->m_fAdjustStep, kW);

    // Up and down across the axis still taps.
    const eng::Vec2 first = itemCentre(0);
    drag(first, first + eng::Vec2(0, 30), 3);
    EXPECT_EQ(clicks, std::vector<int>{0});

    // Along it, the content goes on to whole columns.
    drag(eng::Vec2(400, 300), eng::Vec2(220, 300), 5);
    frames(60);
    EXPECT_EQ(clicks, std::vector<int>{0});
    const float columns = grid->getAxisOffset() / kW;
    EXPECT_LT(columns, -0.5f);
    EXPECT_NEAR(columns, std::round(columns), 1e-3);
    EXPECT_FLOAT_EQ(grid->getScrollView()->getContentOffset().y, 0);

    // The wheel also moves it a column per notch.
    const float before = grid->getAxisOffset();
    wheel(eng::Vec2(300, 300), -1);
    frames(20);
    EXPECT_NEAR(grid->getAxisOffset(), std::max(before - kW, -480.0f), 1e-3);
}

TEST_F(GridTest, ATouchDuringASnapSelectsNothingAndLeavesTheRowsInPlace) {
    fill(30);
    grid->getScrollView()->setContentOffset(eng::Vec2(0, rowsFromTop(3)));
    // A drag of well over half a row: the content snaps on for a while.
    drag(eng::Vec2(300, 220), eng::Vec2(300, 300), 2);
    ASSERT_TRUE(grid->isLocked());
    const eng::Vec2 item = itemCentre(9);
    down(item);
    EXPECT_EQ(grid->getMenu()->getSelectedItem(), nullptr);
    move(item + eng::Vec2(0, 30));
    frames(40);  // the snap ends while the finger is still down
    EXPECT_FALSE(grid->isLocked());
    up(item + eng::Vec2(0, 30));
    frames(40);
    EXPECT_TRUE(clicks.empty());
    const float rows = (grid->getAxisOffset() - grid->getMinAxisOffset()) / kH;
    EXPECT_NEAR(rows, std::round(rows), 1e-3);

    // The next touch is a tap again.
    tap(itemCentre(9));
    EXPECT_EQ(clicks, std::vector<int>{9});
}

TEST_F(GridTest, ALayoutDuringASnapShowsTheNewContentFromItsTop) {
    fill(30);
    grid->getScrollView()->setContentOffset(eng::Vec2(0, rowsFromTop(8) + 60));
    grid->adjustScrollView(60);  // on to row 9, far below the end of a shorter list
    ASSERT_TRUE(grid->isLocked());
    frames(5);
    fill(6);
    EXPECT_FALSE(grid->isLocked());
    frames(60);
    EXPECT_NEAR(grid->getAxisOffset(), grid->getMinAxisOffset(), 1e-3);
    tap(itemCentre(0));
    EXPECT_EQ(clicks, std::vector<int>{0});
}

TEST_F(GridTest, TheWheelScrollsWholeRowsInsideTheContent) {
    fill(10);  // 5 rows of 95 in a view of 200: offsets -275 (top) to 0 (end)
    int heardBeneath = 0;
    auto* beneath = eng::EventListenerMouse::create();
    beneath->onMouseScroll = [&](eng::EventMouse*) { ++heardBeneath; };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(beneath,
                                                                                          1);
    const eng::Vec2 over(300, 300);
    const float top = grid->getMinAxisOffset();
    struct Case {
        float notches;
        float offset;  // where the content rests afterwards
    };
    const Case cases[] = {
        {-1, top + kH},                // towards the user: the next row
        {-1, top + 2 * kH}, {-5, 0},   // never past the end
        {1, top + 2 * kH},             // back from the end: whole rows again, counted from the top
        {3, top},           {1, top},  // never past the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("notches " + std::to_string(c.notches));
        wheel(over, c.notches);
        frames(20);
        EXPECT_FALSE(grid->isLocked());
        EXPECT_NEAR(grid->getAxisOffset(), c.offset, 1e-3);
    }
    EXPECT_EQ(heardBeneath, 0);

    // Notches in quick succession add up.
    wheel(over, -1);
    wheel(over, -1);
    frames(20);
    EXPECT_NEAR(grid->getAxisOffset(), top + 2 * kH, 1e-3);

    // Outside the grid the wheel belongs to others.
    wheel(eng::Vec2(100, 100), -1);
    frames(20);
    EXPECT_NEAR(grid->getAxisOffset(), top + 2 * kH, 1e-3);
    EXPECT_EQ(heardBeneath, 1);

    // While a finger is on the grid the wheel waits.
    down(over);
    wheel(over, -1);
    frames(20);
    EXPECT_NEAR(grid->getAxisOffset(), top + 2 * kH, 1e-3);
    up(over);
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(beneath);
}

TEST_F(GridTest, ShortContentStaysAtTheTopWhateverTheTouch) {
    fill(3);  // 2 rows of 95: shorter than the view
    Recorder recorder;
    grid->setScrollCallback(&recorder);
    grid->refresh();
    ASSERT_FALSE(grid->canScroll());
    const float top = grid->getAxisOffset();
    EXPECT_FLOAT_EQ(top, 200 - 2 * kH);
    ASSERT_EQ(recorder.ended.size(), 1u);
    EXPECT_FLOAT_EQ(recorder.ended[0], top);

    drag(eng::Vec2(300, 250), eng::Vec2(300, 330), 4);
    frames(60);
    EXPECT_FALSE(grid->isLocked());
    EXPECT_NEAR(grid->getAxisOffset(), top, 1e-3);

    // A cancelled touch (the window lost focus mid-drag) also leaves the first row on top.
    down(eng::Vec2(300, 250));
    move(eng::Vec2(300, 290));
    move(eng::Vec2(300, 330));
    eng::Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    frames(60);
    EXPECT_NEAR(grid->getAxisOffset(), top, 1e-3);
    wheel(eng::Vec2(300, 300), -1);
    frames(20);
    EXPECT_NEAR(grid->getAxisOffset(), top, 1e-3);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(GridTest, ScrollingCanBeSwitchedOffAndPagingStaysInsideTheContent) {
    fill(10);
    const float top = grid->getMinAxisOffset();
    grid->setScrollEnable(false);
    drag(itemCentre(2), itemCentre(2) + eng::Vec2(0, 40), 4);
    frames(30);
    EXPECT_FLOAT_EQ(grid->getAxisOffset(), top);
    EXPECT_EQ(clicks, std::vector<int>{2});  // the menu alone decides: still on the item
    grid->setScrollEnable(true);

    grid->setAdjustStep(200);
    grid->movePreStep();  // towards the end, a step longer than what is left
    frames(40);
    EXPECT_NEAR(grid->getAxisOffset(), top + 200, 1e-3);
    grid->movePreStep();
    frames(40);
    EXPECT_NEAR(grid->getAxisOffset(), 0, 1e-3);
    EXPECT_TRUE(grid->isNearToLeftTopSide());
    grid->movePreStep();
    EXPECT_FALSE(grid->isLocked());
    grid->moveNextStep();
    frames(10);
    grid->moveNextStep();  // ignored while the first step runs
    frames(30);
    EXPECT_NEAR(grid->getAxisOffset(), -200, 1e-3);
    grid->moveNextStep();
    frames(40);
    EXPECT_NEAR(grid->getAxisOffset(), top, 1e-3);
    EXPECT_TRUE(grid->isNearToRightBottomSide());
}

TEST_F(GridTest, MissingPicturesLeaveHolesAndAClickOnAnEmptyAdapterIsIgnored) {
    std::vector<eng::Sprite*> list = blanks(4);
    list[1] = nullptr;
    grid->setAdapter(IAPAdapter::create(list, "holes"));
    EXPECT_EQ(grid->getMenu()->getChildrenCount(), 3u);
    tap(itemCentre(2));
    EXPECT_EQ(clicks, std::vector<int>{2});

    // Laying the same pictures out again moves each onto its new item.
    grid->refresh();
    EXPECT_EQ(grid->getMenu()->getChildrenCount(), 3u);
    tap(itemCentre(3));
    EXPECT_EQ(clicks, (std::vector<int>{2, 3}));

    eng::RefPtr<eng::MenuItem> item(
        dynamic_cast<eng::MenuItem*>(grid->getMenu()->getChildren().front()));
    grid->setAdapter(IAPAdapter::create({}, ""));
    grid->menuCallback(item.get());
    EXPECT_EQ(clicks, (std::vector<int>{2, 3}));
}

}  // namespace
}  // namespace pickertest
