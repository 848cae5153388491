/*
 * Drives a two-item menu with simulated touches and checks which items activate and how they look
 * while held. Most checks send touches through the view, so the menu's own listener receives them;
 * one removes that listener and calls the menu's touch methods directly, as an owning node would.
 * Item callbacks append to a shared list, which makes both the order and the number of activations
 * visible. A touch has to begin on an item before sliding and lifting can activate anything.
 */
#include "UiTestHarness.h"

using namespace eng;
using uitest::UiTest;

namespace {

// Two 40 x 20 items centred at (100, 100) and (200, 100) in a menu at (0, 0).
class MenuTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The callback records 1 only when the sender is this item; a 0 in the list means that the
        // menu passed the wrong sender. The second item does the same with 2.
        first = MenuItemImage::create("ui/btn_normal.png", "ui/btn_pressed.png",
                                      [this](Ref* s) { activated.push_back(s == first ? 1 : 0); });
        second = MenuItemImage::create(
            "ui/btn_normal.png", "", [this](Ref* s) { activated.push_back(s == second ? 2 : 0); });
        first->setPosition(Vec2(100, 100));
        second->setPosition(Vec2(200, 100));
        menu = Menu::create(first, second, nullptr);
        menu->setPosition(Vec2::ZERO);
        scene->addChild(menu);
    }

    Menu* menu = nullptr;
    MenuItemImage* first = nullptr;
    MenuItemImage* second = nullptr;
    std::vector<int> activated;
};

TEST_F(MenuTest, ActivatesOnlyTheItemUnderTheLiftedFinger) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;
        bool cancel;
        std::vector<int> expected;
    };
    // The first point is the touch-down and the last one the lift or cancel; only the points
    // between them are sent as moves. A slide therefore names its target twice, once as a move and
    // once as the lift, and a two-point path has no move at all.
    const Case cases[] = {
        {"tap", {{100, 100}, {100, 100}}, false, {1}},
        {"lifted off every item", {{100, 100}, {100, 300}, {100, 300}}, false, {}},
        {"slid onto the other item", {{100, 100}, {200, 100}, {200, 100}}, false, {2}},
        {"began beside the items", {{150, 300}, {100, 100}, {100, 100}}, false, {}},
        {"cancelled over the item", {{100, 100}, {100, 100}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        activated.clear();
        touchDown(c.path.front().x, c.path.front().y);
        for (size_t i = 1; i + 1 < c.path.size(); ++i) {
            touchMove(c.path[i].x, c.path[i].y);
        }
        if (c.cancel) {
            touchCancel(c.path.back().x, c.path.back().y);
        } else {
            touchUp(c.path.back().x, c.path.back().y);
        }
        EXPECT_EQ(activated, c.expected);
        EXPECT_FALSE(first->isSelected());
        EXPECT_FALSE(second->isSelected());
    }
}

TEST_F(MenuTest, GateShutsOutWholeTouchesThatBeganWhileClosed) {
    bool open = false;
    // The gate reads the local flag by reference, so the assignments below open and shut it
    // between the phases of one touch.
    first->setTouchGate([&] { return open; });
    touchDown(100, 100);
    EXPECT_FALSE(first->isSelected());
    // Opening the gate under a finger that is already down must not revive the touch: the move and
    // the lift on the item activate nothing.
    open = true;
    touchMove(100, 100);
    touchUp(100, 100);
    // Slid from the shut item onto the other one: still refused.
    open = false;
    touchDown(100, 100);
    touchMove(200, 100);
    touchUp(200, 100);
    EXPECT_TRUE(activated.empty());
    EXPECT_FALSE(second->isSelected());
    open = true;
    tap(100, 100);
    tap(200, 100);
    EXPECT_EQ(activated, (std::vector<int>{1, 2}));
}

TEST_F(MenuTest, SelectedPictureWhileHeldDisabledItemsIgnored) {
    touchDown(100, 100);
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(first->getSelectedImage()->isVisible());
    EXPECT_FALSE(first->getNormalImage()->isVisible());
    touchUp(100, 100);
    EXPECT_TRUE(first->getNormalImage()->isVisible());

    first->setEnabled(false);
    tap(100, 100);
    // The single 1 comes from the lift before the item was disabled; the tap afterwards adds
    // nothing.
    EXPECT_EQ(activated, std::vector<int>{1});
}

TEST_F(MenuTest, OwnerDrivesTheMenuAfterRemovingItsListener) {
    menu->removeTouchListener();
    EXPECT_FALSE(menu->hasTouchListener());
    tap(100, 100);
    EXPECT_TRUE(activated.empty());

    // The owner's own listener forwards the phases; a drag cancels the press in between.
    Touch touch;
    touch.setTouchInfo(7, Vec2(200, 100));
    EXPECT_TRUE(menu->onTouchBegan(&touch, nullptr));
    EXPECT_TRUE(second->isSelected());
    menu->onTouchCancelled(&touch, nullptr);
    EXPECT_FALSE(second->isSelected());
    // An end that follows a cancel must not activate, because the cancel has already dropped the
    // pressed item.
    menu->onTouchEnded(&touch, nullptr);
    EXPECT_TRUE(activated.empty());

    touch.setTouchInfo(8, Vec2(200, 100));
    EXPECT_TRUE(menu->onTouchBegan(&touch, nullptr));
    // The item spans 180 to 220 across and 90 to 110 up, so (205, 104) is still on it and the lift
    // activates it.
    touch.moveTo(Vec2(205, 104));
    menu->onTouchMoved(&touch, nullptr);
    menu->onTouchEnded(&touch, nullptr);
    EXPECT_EQ(activated, std::vector<int>{2});

    Touch beside;
    beside.setTouchInfo(9, Vec2(150, 300));
    EXPECT_FALSE(menu->onTouchBegan(&beside, nullptr));
    // Leaving and entering the scene again does not bring the listener back.
    menu->retain();
    // The extra reference keeps the menu alive while it has no parent; it is released only after
    // the scene holds the menu again.
    menu->removeFromParent();
    scene->addChild(menu);
    menu->release();
    EXPECT_FALSE(menu->hasTouchListener());
}

TEST_F(MenuTest, ItemCallbackMayClearTheMenu) {
    // The callback removes the very item whose callback is running, so the menu must not rely on
    // its items once the callback returns. The second tap then finds nothing to press.
    first->setCallback([this](Ref*) {
        activated.push_back(1);
        menu->removeAllChildrenWithCleanup(true);
    });
    tap(100, 100);
    tap(100, 100);
    EXPECT_EQ(activated, std::vector<int>{1});
}

}  // namespace
