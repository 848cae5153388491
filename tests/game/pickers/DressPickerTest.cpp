// The dress-up item picker with the shipped icons: its one column, one picker per screen,
// what a tap reports, and the snap that must not run past the end of the list.
#include <string>
#include <vector>

#include "Classes/DesignSpace.h"
#include "Classes/views/DressSelectLayer.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "tests/game/pickers/PickerFixture.h"

namespace pickertest {
namespace {

class DressPickerTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        open();
    }

    // A new picker of `type` on the screen, reporting into `picks`.
    DressSelectLayer* showPicker(const std::string& type) {
        DressSelectLayer* picker = DressSelectLayer::create();
        picker->m_selectCallback = [this](const std::string& t, int index) {
            picks.emplace_back(t, index);
        };
        picker->show(screen, type);
        return picker;
    }

    // A child looks before tapping: a picker just shown takes no tap for a moment.
    void waitOutGuard(DressSelectLayer* picker) {
        for (int i = 0; i < 120 && picker->isTapGuarded(); ++i) {
            frames(1);
        }
    }

    eng::Node* item(DressSelectLayer* picker, int index) {
        return picker->getGridView()->getMenu()->getChildren().at(static_cast<size_t>(index));
    }

    std::vector<std::pair<std::string, int>> picks;
};

TEST_F(DressPickerTest, FourteenDecorationsInOneColumn) {
    DressSelectLayer* picker = showPicker("decoration");
    kids::KDGridView* grid = picker->getGridView();
    ASSERT_EQ(grid->getMenu()->getChildrenCount(), 14u);
    const float height = 25 + 14 * 95 + 13 * CFValue(20) + 220;
    EXPECT_FLOAT_EQ(height, 1835);
    EXPECT_FLOAT_EQ(grid->getContainer()->getContentSize().height, height);
    EXPECT_FLOAT_EQ(grid->m_fAdjustStep, 115);
    EXPECT_FLOAT_EQ(grid->getMinAxisOffset(), 380 - height);
    EXPECT_EQ(grid->getContentSize(), eng::Size(120, 380));
    EXPECT_EQ(grid->getPosition(), eng::Vec2(SCREEN_SIZE.width - 220, SCREEN_SIZE.height / 2 - 24));
    // The first icon's top edge 25 below the top of the content, at the left margin.
    EXPECT_FLOAT_EQ(item(picker, 0)->getPositionY(), height - 25);
    EXPECT_FLOAT_EQ(item(picker, 0)->getPositionX(), CFValue(15));
    for (int i = 1; i < 14; ++i) {
        EXPECT_FLOAT_EQ(item(picker, i)->getPositionX(), CFValue(15));
        EXPECT_LT(item(picker, i)->getPositionY(), item(picker, i - 1)->getPositionY());
    }
    EXPECT_EQ(picker->getAdapter()->getTypeName(), "decoration");
    EXPECT_EQ(countLog("no icon"), 0);

    // Each outfit category has six.
    for (const char* category : {"clothes1", "clothes2", "clothes3", "clothes4"}) {
        DressSelectLayer* outfits = showPicker(category);
        EXPECT_EQ(outfits->getGridView()->getMenu()->getChildrenCount(), 6u) << category;
        EXPECT_EQ(outfits->getAdapter()->getTypeName(), category);
    }
    EXPECT_EQ(countLog("no icon"), 0);
}

TEST_F(DressPickerTest, ShowingAgainLeavesOnePickerNamedSelectLayer) {
    auto pickersOnScreen = [this]() {
        int n = 0;
        for (eng::Node* child : screen->getChildren()) {
            if (dynamic_cast<DressSelectLayer*>(child) != nullptr) {
                ++n;
                EXPECT_EQ(child->getName(), "selectLayer");
                EXPECT_EQ(child->getLocalZOrder(), 200);
            }
        }
        return n;
    };
    showPicker("decoration");
    DressSelectLayer* second = showPicker("clothes2");
    EXPECT_EQ(pickersOnScreen(), 1);
    EXPECT_EQ(screen->getChildByName("selectLayer"), second);

    // The same picker shown twice, on a screen that holds the only reference to it.
    second->show(screen, "decoration");
    driver->stepFrame();
    EXPECT_EQ(pickersOnScreen(), 1);
    EXPECT_EQ(second->getGridView()->getMenu()->getChildrenCount(), 14u);
    waitOutGuard(second);
    tap(shelltest::worldCentre(item(second, 2)));
    EXPECT_EQ(picks, (std::vector<std::pair<std::string, int>>{{"decoration", 2}}));
}

TEST_F(DressPickerTest, ATapReportsCategoryAndIndexToTheOwnerAndTheTrace) {
    DressSelectLayer* picker = showPicker("clothes3");
    waitOutGuard(picker);
    tap(shelltest::worldCentre(item(picker, 1)));
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], (std::pair<std::string, int>{"clothes3", 1}));
    const auto traced = eventsNamed("item_picked");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0]["category"], "clothes3");
    EXPECT_EQ(traced[0]["index"], 1);

    // The owner removes the picker from inside the tap, as the dress-up screen does after a
    // pick: the grid finishes its touch handling on a picker nobody holds any more.
    picks.clear();
    DressSelectLayer* doomed = showPicker("decoration");
    doomed->m_selectCallback = [this](const std::string& t, int index) {
        picks.emplace_back(t, index);
        screen->getChildByName("selectLayer")->removeFromParent();
    };
    waitOutGuard(doomed);
    tap(shelltest::worldCentre(item(doomed, 0)));
    EXPECT_EQ(picks, (std::vector<std::pair<std::string, int>>{{"decoration", 0}}));
    EXPECT_EQ(screen->getChildByName("selectLayer"), nullptr);
    frames(30);
}

TEST_F(DressPickerTest, ASnapNearTheEndStopsAtTheEnd) {
    DressSelectLayer* picker = showPicker("decoration");
    kids::KDGridView* grid = picker->getGridView();
    const float top = grid->getMinAxisOffset();  // -1455
    struct Case {
        float from;   // offset when the drag began
        float moved;  // how far the content travelled
        float rest;   // where it comes to rest
    };
    const Case cases[] = {
        {-75, 58, 0},  // would go on to +40: a blank band below the last icon
        {-75, 66, 0},         {-75, 75, 0},         {-75, 57, -75},
        {-75, 20, -75},       {top + 60, -58, top},  // the other end
        {top, 60, top + 115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " by " + std::to_string(c.moved));
        grid->getScrollView()->setContentOffset(eng::Vec2(0, c.from + c.moved));
        grid->adjustScrollView(c.moved);
        frames(60);
        EXPECT_FALSE(grid->isLocked());
        EXPECT_NEAR(grid->getAxisOffset(), c.rest, 1e-3);
    }

    // The same on real drags: the list never rests past either end.
    for (float lift : {60.0f, 70.0f, 80.0f}) {
        grid->getScrollView()->setContentOffset(eng::Vec2(0, -75));
        const eng::Vec2 start = grid->convertToWorldSpace(eng::Vec2(60, 100));
        drag(start, start + eng::Vec2(0, lift), 4);
        frames(60);
        EXPECT_LE(grid->getAxisOffset(), 1e-3) << lift;
        EXPECT_GE(grid->getAxisOffset(), top - 1e-3) << lift;
    }
}

}  // namespace
}  // namespace pickertest
