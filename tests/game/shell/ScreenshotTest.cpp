// Pictures of the front screens and the dialogs at two window sizes, written into the build
// tree for a person to look at. The checks only make sure a picture was drawn.
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/base/LayerBase.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "engine/render/Image.h"
#include "engine/ui/MenuItem.h"
#include "tests/support/ScreenshotTool.h"
#include "tests/support/ShellFixture.h"

#ifndef KV_SHELL_SCREENSHOT_DIR
#define KV_SHELL_SCREENSHOT_DIR "screenshots"
#endif

namespace shelltest {
namespace {

class ScreenshotTest : public ShellTest, public ::testing::WithParamInterface<eng::Size> {};

TEST_P(ScreenshotTest, FrontScreensAndDialogs) {
    const eng::Size frame = GetParam();
    launch(frame.width, frame.height);
    ScreenshotTool shots(*driver, KV_SHELL_SCREENSHOT_DIR);
    const std::string size = std::to_string(static_cast<int>(frame.width)) + "x" +
                             std::to_string(static_cast<int>(frame.height));
    auto shoot = [&](const std::string& what) {
        std::string name = what + "_" + size;
        ASSERT_TRUE(shots.shoot(name)) << name;
        eng::Image picture;
        ASSERT_TRUE(picture.initWithFile(shots.folder() + "/" + name + ".png"));
        EXPECT_EQ(picture.getWidth(), static_cast<int>(frame.width));
        EXPECT_EQ(picture.getHeight(), static_cast<int>(frame.height));
    };

    driver->advance(0.75f);  // the halo a quarter turn on
    shoot("home");

    driver->pressBack();
    driver->advance(0.4f);
    shoot("home_exit_dialog");
    HomeLayerBase::s_pExitDialog->dismiss();
    driver->advance(0.5f);

    HomeLayer* home = find<HomeLayer>();
    ASSERT_NE(home, nullptr);
    driver->tap(worldCentre(home->getPlayItem()));
    driver->advance(0.6f);
    shoot("select");

    // The base screen's return dialog, over the selection's picture.
    SelectLayer* select = find<SelectLayer>();
    ASSERT_NE(select, nullptr);
    select->LayerBase::onKeyReleased();
    driver->advance(0.4f);
    shoot("select_return_dialog");
    LayerBase::s_pBackDialog->dismiss();
    driver->advance(0.5f);

    // A message with one button.
    kids::KDDialog::show(select, "Your picture is saved in the album!", "OK", "", 9909);
    driver->advance(0.4f);
    shoot("select_message_dialog");
}

INSTANTIATE_TEST_SUITE_P(Frames, ScreenshotTest,
                         ::testing::Values(eng::Size(1136, 640), eng::Size(1920, 1080)),
                         [](const ::testing::TestParamInfo<eng::Size>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace shelltest
