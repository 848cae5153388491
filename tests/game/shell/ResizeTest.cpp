// A window resized while a screen runs: the screen is laid out as a screen built at the new
// size would be (buttons, pets, backgrounds, pop-ups), and taps follow the new layout.
#include <cmath>
#include <map>
#include <string>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "engine/render/NodeGrid.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/PageView.h"
#include "tests/support/ShellFixture.h"

namespace shelltest {
namespace {

// Runs the game at 1136 x 640, changes the view's frame size under a live screen and measures the
// visible nodes in world coordinates. Except in the dialog test, which checks positions directly,
// the boxes are stored by node name, the game is restarted at the same size, and the fresh boxes
// are compared with the stored ones. The stored boxes are plain values taken before the restart,
// while layers and buttons are looked up again after it.
struct Frame {
    float width;
    float height;
};

// Landscape, portrait, square, very wide, and back to the start.
const Frame kFrames[] = {{1280, 800},  {800, 1280},  {700, 700},
                         {2436, 1125}, {1024, 1024}, {1136, 640}};

// A node's rectangle in world coordinates.
eng::Rect worldBox(const eng::Node* node) {
    // Only two opposite corners are converted, so the result matches the drawn rectangle only for
    // a node that is not tilted.
    const eng::Size& s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    // A mirrored node swaps its corners, hence the minimum and the absolute difference: corners
    // (300, 100) and (200, 180) give origin (200, 100) and size 100 x 80.
    return eng::Rect(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x),
                     std::fabs(b.y - a.y));
}

class ResizeTest : public ShellTest {
protected:
    void SetUp() override {
        // The override replaces the fixture's own set-up, so that has to be called explicitly
        // before launching.
        ShellTest::SetUp();
        launch(1136, 640);
    }
    // What the window does when it changes size.
    void resizeTo(const Frame& f) {
        // The view must hold the new size before the app is told of the change; the frame stepped
        // afterwards lets the running screen settle before anything is measured.
        eng::Director::getInstance()->getView()->setFrameSize(f.width, f.height);
        app->onFrameResized();
        driver->stepFrame();
    }
    // Starts from the home screen and returns null if that screen, its play item or the selection
    // is not found, so callers assert on the result.
    SelectLayer* goToSelection() {
        HomeLayer* h = find<HomeLayer>();
        if (h == nullptr || h->getPlayItem() == nullptr) {
            return nullptr;
        }
        driver->tap(worldCentre(h->getPlayItem()));
        // Long enough for the layout to finish dropping in; after 0.1 s it is still falling.
        driver->advance(0.6f);
        return find<SelectLayer>();
    }
    // Every named node shown in the running scene with its world box.
    std::map<std::string, eng::Rect> namedBoxes() const {
        std::map<std::string, eng::Rect> boxes;
        collect(eng::Director::getInstance()->getRunningScene(), &boxes);
        return boxes;
    }
    static void collect(eng::Node* node, std::map<std::string, eng::Rect>* boxes) {
        // A hidden node cuts off its whole subtree, and a null running scene leaves the map empty.
        if (node == nullptr || !node->isVisible()) {
            return;
        }
        // Unnamed nodes are not recorded but their children are still visited. If a name occurs
        // twice, the node visited later overwrites the earlier box.
        if (!node->getName().empty()) {
            (*boxes)[node->getName()] = worldBox(node);
        }
        for (eng::Node* child : node->getChildren()) {
            collect(child, boxes);
        }
    }
    // The screen as laid out after the resizes equals a fresh one built at the last size.
    void expectSameAs(const std::map<std::string, eng::Rect>& fresh,
                      const std::map<std::string, eng::Rect>& resized) {
        // The fresh map drives the comparison, so a name found only in the resized one is ignored.
        // That is why callers need to erase the moving hand from the fresh map alone.
        for (const auto& entry : fresh) {
            auto it = resized.find(entry.first);
            if (it == resized.end()) {
                // A non-fatal failure, so the remaining names are still compared.
                ADD_FAILURE() << entry.first << " is missing after the resize";
                continue;
            }
            const eng::Rect& a = entry.second;
            const eng::Rect& b = it->second;
            EXPECT_NEAR(a.origin.x, b.origin.x, 0.05f) << entry.first;
            EXPECT_NEAR(a.origin.y, b.origin.y, 0.05f) << entry.first;
            EXPECT_NEAR(a.size.width, b.size.width, 0.05f) << entry.first;
            EXPECT_NEAR(a.size.height, b.size.height, 0.05f) << entry.first;
        }
    }
    // Buttons wholly on the screen; the background covering all of it.
    void expectOnScreen(const std::vector<eng::Node*>& buttons, const eng::Node* background) {
        // Reads the current screen size, so the resize must come before this call.
        const eng::Rect screen(0, 0, SCREEN_SIZE.width, SCREEN_SIZE.height);
        for (const eng::Node* b : buttons) {
            // A fatal assertion in a helper leaves only the helper: the background check is
            // skipped, but the calling test goes on.
            ASSERT_NE(b, nullptr);
            const eng::Rect r = worldBox(b);
            // The slack absorbs float rounding: on a screen 960 wide, a right edge at 960.005
            // passes and one at 960.02 fails.
            EXPECT_GE(r.getMinX(), -0.01f) << b->getName();
            EXPECT_GE(r.getMinY(), -0.01f) << b->getName();
            EXPECT_LE(r.getMaxX(), screen.getMaxX() + 0.01f) << b->getName();
            EXPECT_LE(r.getMaxY(), screen.getMaxY() + 0.01f) << b->getName();
        }
        ASSERT_NE(background, nullptr);
        const eng::Rect bg = worldBox(background);
        // The comparisons are reversed for the background: it may overhang the screen but not fall
        // short of an edge.
        EXPECT_LE(bg.getMinX(), 0.01f);
        EXPECT_LE(bg.getMinY(), 0.01f);
        EXPECT_GE(bg.getMaxX(), screen.getMaxX() - 0.01f);
        EXPECT_GE(bg.getMaxY(), screen.getMaxY() - 0.01f);
    }
};

TEST_F(ResizeTest, HomeIsLaidOutAsIfBuiltAtEachNewSize) {
    for (const Frame& f : kFrames) {
        SCOPED_TRACE(testing::Message() << f.width << " x " << f.height);
        resizeTo(f);
        HomeLayer* h = find<HomeLayer>();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->getContentSize(), SCREEN_SIZE);
        std::vector<eng::Node*> buttons;
        for (const char* name : {"public_btn_more", "public_btn_music", "public_btn_set"}) {
            buttons.push_back(eng::ui::Helper::seekWidgetByName(h->getUIRoot(), name));
        }
        buttons.push_back(h->getPlayItem());
        // The background is drawn through the lens grid: its box is the picture's own.
        expectOnScreen(buttons, h->getBackground());
        const auto resized = namedBoxes();
        // The halo keeps turning, so its position is compared, which does not depend on the angle.
        const eng::Vec2 halo = h->getHalo()->getPosition();
        const eng::Vec2 play = worldCentre(h->getPlayItem());

        restart(f.width, f.height);
        HomeLayer* fresh = find<HomeLayer>();
        ASSERT_NE(fresh, nullptr);
        expectSameAs(namedBoxes(), resized);
        EXPECT_NEAR(fresh->getHalo()->getPosition().x, halo.x, 0.05f);
        EXPECT_NEAR(fresh->getHalo()->getPosition().y, halo.y, 0.05f);
        EXPECT_NEAR(worldCentre(fresh->getPlayItem()).x, play.x, 0.05f);
        EXPECT_NEAR(worldCentre(fresh->getPlayItem()).y, play.y, 0.05f);
        // Each size is therefore reached from 1136 x 640, not from the previous entry; the last
        // entry resizes to the size already in use.
        restart(1136, 640);
    }
}

TEST_F(ResizeTest, SelectionFollowsEveryResizeAndAPetTapChoosesThePet) {
    ASSERT_NE(goToSelection(), nullptr);
    // Counted across the restarts, since chosenModels is expected to keep earlier choices: 1 entry
    // after the first size, 6 after the last.
    int expectedChoices = 0;
    for (const Frame& f : kFrames) {
        SCOPED_TRACE(testing::Message() << f.width << " x " << f.height);
        resizeTo(f);
        SelectLayer* s = find<SelectLayer>();
        ASSERT_NE(s, nullptr);
        std::vector<eng::Node*> buttons;
        for (const char* name : {"public_btn_home", "public_btn_music", "public_btn_more"}) {
            buttons.push_back(eng::ui::Helper::seekWidgetByName(s->getSelectRoot(), name));
        }
        buttons.push_back(s->getPetButton(0));
        buttons.push_back(s->getPetButton(1));
        expectOnScreen(buttons, s->getChildByName("select_bg"));
        // Taken before the tap, so nothing the choice changes on screen enters the comparison.
        const auto resized = namedBoxes();

        // The pets take taps where they are now drawn.
        driver->tap(worldCentre(s->getPetButton(1)));
        ++expectedChoices;
        ASSERT_EQ(static_cast<int>(chosenModels.size()), expectedChoices);
        EXPECT_EQ(chosenModels.back(), 1);

        restart(f.width, f.height);
        ASSERT_NE(goToSelection(), nullptr);
        auto fresh = namedBoxes();
        fresh.erase(SelectLayer::kHandName);  // mid-swipe, wherever it is
        expectSameAs(fresh, resized);
        restart(1136, 640);
        ASSERT_NE(goToSelection(), nullptr);
    }
}

TEST_F(ResizeTest, ResizedMidDropInTheLayoutLandsWhereAFreshOneDoes) {
    HomeLayer* h = find<HomeLayer>();
    ASSERT_NE(h, nullptr);
    driver->tap(worldCentre(h->getPlayItem()));
    driver->advance(0.1f);  // the layout still falls
    resizeTo({800, 1280});
    // Lets the interrupted drop finish, so resting positions are compared.
    driver->advance(0.6f);
    SelectLayer* s = find<SelectLayer>();
    ASSERT_NE(s, nullptr);
    auto resized = namedBoxes();
    restart(800, 1280);
    ASSERT_NE(goToSelection(), nullptr);
    auto fresh = namedBoxes();
    fresh.erase(SelectLayer::kHandName);
    expectSameAs(fresh, resized);
}

TEST_F(ResizeTest, ASelectionBeneathAnotherScreenCatchesUpWhenItComesBack) {
    // The examination is pushed over the selection; the window changes while the selection
    // waits beneath, and it is laid out for the new size when it runs again.
    ASSERT_NE(goToSelection(), nullptr);
    // An empty layer is enough here, as the scene only has to cover the selection.
    eng::Scene* over = eng::Scene::create();
    over->addChild(eng::Layer::create());
    eng::Director::getInstance()->pushScene(over);
    driver->stepFrame();
    // Confirms that the selection is out of the running scene, so the resize really happens while
    // it waits.
    ASSERT_EQ(find<SelectLayer>(), nullptr);
    resizeTo({800, 1280});
    eng::Director::getInstance()->popScene();
    // The selection needs a frame as the running scene before its layout is read.
    driver->stepFrame();
    SelectLayer* s = find<SelectLayer>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getLayoutScreen(), SCREEN_SIZE);
    const auto resized = namedBoxes();
    restart(800, 1280);
    ASSERT_NE(goToSelection(), nullptr);
    auto fresh = namedBoxes();
    fresh.erase(SelectLayer::kHandName);
    expectSameAs(fresh, resized);
}

TEST_F(ResizeTest, AnOpenDialogStaysInTheMiddleAndCoversTheNewScreen) {
    driver->pressBack();
    driver->advance(0.4f);
    kids::KDDialog* dialog = HomeLayerBase::s_pExitDialog;
    ASSERT_NE(dialog, nullptr);
    // There is no restart in this loop, so the same dialog goes through all six sizes in turn,
    // each reached from the one before.
    for (const Frame& f : kFrames) {
        SCOPED_TRACE(testing::Message() << f.width << " x " << f.height);
        resizeTo(f);
        // The resize must adjust the open dialog, not replace it; the pointer is also used after
        // the loop.
        ASSERT_EQ(HomeLayerBase::s_pExitDialog, dialog);
        eng::ui::Widget* dim =
            eng::ui::Helper::seekWidgetByName(dialog->getStudioRoot(), "popup_dim");
        ASSERT_NE(dim, nullptr);
        const eng::Rect cover = worldBox(dim);
        EXPECT_NEAR(cover.origin.x, 0.0f, 0.05f);
        EXPECT_NEAR(cover.origin.y, 0.0f, 0.05f);
        EXPECT_NEAR(cover.size.width, SCREEN_SIZE.width, 0.05f);
        EXPECT_NEAR(cover.size.height, SCREEN_SIZE.height, 0.05f);
        const eng::Vec2 box =
            worldCentre(eng::ui::Helper::seekWidgetByName(dialog->getStudioRoot(), "popup_box"));
        EXPECT_NEAR(box.x, SCREEN_SIZE.width * 0.5f, 0.05f);
        EXPECT_NEAR(box.y, SCREEN_SIZE.height * 0.5f, 0.05f);
    }
    // Its buttons answer where they are drawn now.
    eng::ui::Widget* no =
        eng::ui::Helper::seekWidgetByName(dialog->getStudioRoot(), "popup_btn_no");
    // Taps are held off while the guard is on. The limit of 120 frames keeps a guard that never
    // lifts from hanging the test.
    for (int i = 0; i < 120 && dialog->isTapGuarded(); ++i) {
        driver->stepFrame();
    }
    driver->tap(worldCentre(no));
    driver->advance(0.4f);
    // The shared pointer is cleared once the dialog has gone, and answering no must not record an
    // exit status.
    EXPECT_EQ(HomeLayerBase::s_pExitDialog, nullptr);
    EXPECT_TRUE(exitStatuses.empty());
}

}  // namespace
}  // namespace shelltest
