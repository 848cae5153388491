// Pictures of both pickers open over the screens that use them, at two window sizes, written
// into the build tree for a person to look at. The checks make sure a picture was drawn and
// that the picker sits inside the visible screen.
#include <string>

#include "Classes/DesignSpace.h"
#include "Classes/base/StudioLayer.h"
#include "Classes/views/DressSelectLayer.h"
#include "Classes/views/PenSelectLayer.h"
#include "engine/render/Image.h"
#include "engine/ui/Menu.h"
#include "tests/game/pickers/PickerFixture.h"
#include "tests/support/ScreenshotTool.h"

#ifndef KV_PICKERS_SCREENSHOT_DIR
// Used when the build names no folder. The path is relative, so the pictures then land below the
// directory the test is run from.
#define KV_PICKERS_SCREENSHOT_DIR "screenshots"
#endif

namespace pickertest {
namespace {

// Each test launches the game at the parameter's frame size, puts a layout screen into the
// fixture's empty layer, opens a picker over it and saves the result as a PNG. The picture is then
// loaded back and its pixel size compared with the frame. How the picture looks is not checked
// here. open() has to come first, because the helpers use the layer and the driver of the running
// game.
class PickerScreenshotTest : public PickerTest, public ::testing::WithParamInterface<eng::Size> {
protected:
    // The layout screen `layoutFile` on `background`, running as the scene.
    StudioLayer* openScreen(const std::string& layoutFile, const std::string& background) {
        StudioLayer* studio = StudioLayer::create(layoutFile);
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. The caller gets null and has to stop by itself.
        EXPECT_NE(studio, nullptr) << layoutFile;
        if (studio == nullptr) {
            return nullptr;
        }
        studio->setBackground(background);
        screen->addChild(studio);
        driver->stepFrame();
        return studio;
    }

    // The frame size goes into the file name so the runs do not overwrite each other, as in
    // dress_picker_decoration_1136x640. A failed ASSERT leaves only this helper, and the test goes
    // on to its next step.
    void shoot(shelltest::ScreenshotTool& shots, const std::string& what) {
        const eng::Size frame = GetParam();
        const std::string name = what + "_" + std::to_string(static_cast<int>(frame.width)) + "x" +
                                 std::to_string(static_cast<int>(frame.height));
        ASSERT_TRUE(shots.shoot(name)) << name;
        eng::Image picture;
        ASSERT_TRUE(picture.initWithFile(shots.folder() + "/" + name + ".png"));
        EXPECT_EQ(picture.getWidth(), static_cast<int>(frame.width));
        EXPECT_EQ(picture.getHeight(), static_cast<int>(frame.height));
    }

    // Compares two opposite corners, which is enough for a node that is neither rotated nor
    // mirrored. The limits are SCREEN_SIZE, not the frame's pixel size.
    static void expectOnScreen(const eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        const eng::Vec2 lo = node->convertToWorldSpace(eng::Vec2::ZERO);
        const eng::Vec2 hi = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
        EXPECT_GE(lo.x, 0);
        EXPECT_GE(lo.y, 0);
        EXPECT_LE(hi.x, SCREEN_SIZE.width);
        EXPECT_LE(hi.y, SCREEN_SIZE.height);
    }
};

TEST_P(PickerScreenshotTest, DressPickerOverTheDressUpScreen) {
    open(GetParam().width, GetParam().height);
    shelltest::ScreenshotTool shots(*driver, KV_PICKERS_SCREENSHOT_DIR);
    StudioLayer* studio = openScreen("config/dressup.json", "content/bg/bg_dress.jpg");
    ASSERT_NE(studio, nullptr);
    eng::ui::Widget* box = studio->getUIChildByName("dressup_box_sub");
    ASSERT_NE(box, nullptr);
    box->setVisible(true);

    DressSelectLayer* picker = DressSelectLayer::create();
    picker->show(studio, "decoration");
    driver->advance(0.5f);  // the layout's drop-in, if any, has settled
    expectOnScreen(picker->getGridView());
    shoot(shots, "dress_picker_decoration");

    // Scrolled two rows on, with an outfit category.
    picker = DressSelectLayer::create();
    picker->show(studio, "clothes2");
    kids::KDGridView* grid = picker->getGridView();
    // The first row sits at the minimum offset and the value grows while scrolling on. With a
    // minimum of -600 and a step of 150, two rows on is -300.
    grid->getScrollView()->setContentOffset(
        eng::Vec2(0, grid->getMinAxisOffset() + 2 * grid->m_fAdjustStep));
    driver->stepFrame();
    shoot(shots, "dress_picker_clothes2_scrolled");
}

TEST_P(PickerScreenshotTest, PenPickerOverTheDesignScreen) {
    open(GetParam().width, GetParam().height);
    shelltest::ScreenshotTool shots(*driver, KV_PICKERS_SCREENSHOT_DIR);
    StudioLayer* studio = openScreen("config/design.json", "content/share/share_bg.png");
    ASSERT_NE(studio, nullptr);

    // One picker serves all three show() calls below, so the test holds its own reference to it
    // for the whole time.
    eng::RefPtr<PenSelectLayer> picker(PenSelectLayer::create("write/PenInfo.plist"));
    for (const char* kind : {"bicolor", "magic_pen"}) {
        picker->show(studio, kind);
        driver->advance(0.5f);
        expectOnScreen(picker->getPanel());
        shoot(shots, std::string("pen_picker_") + kind);
    }

    // Scrolled to the last row, the slider at half.
    picker->show(studio, "highlighters");
    picker->getSlider()->setValue(60);
    kids::KDGridView* grid = picker->getGridView();
    // Zero is the far end of the range that starts at getMinAxisOffset().
    grid->getScrollView()->setContentOffset(eng::Vec2(0, 0));
    driver->stepFrame();
    shoot(shots, "pen_picker_highlighters_scrolled");
}

INSTANTIATE_TEST_SUITE_P(Frames, PickerScreenshotTest,
                         ::testing::Values(eng::Size(1136, 640), eng::Size(1920, 1080)),
                         [](const ::testing::TestParamInfo<eng::Size>& info) {
                             // The size becomes the end of the test's name, such as 1136x640. The
                             // casts drop the decimals, since a dot is not allowed there.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace pickertest
