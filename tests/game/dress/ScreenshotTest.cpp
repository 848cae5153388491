// Pictures of the dress-up and design screens at two window sizes, written into the build tree
// for a person to look at: outfits and stickers, the open pickers, strokes, the saved picture.
#include "Classes/DesignSpace.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/DressLayer.h"
#include "Classes/views/DressSelectLayer.h"
#include "engine/render/Render.h"
#include "tests/game/dress/DressFixture.h"

#ifndef KV_DRESS_SCREENSHOT_DIR
#define KV_DRESS_SCREENSHOT_DIR "screenshots"
#endif

namespace dresstest {
namespace {

class DressScreenshotTest : public DressTest, public ::testing::WithParamInterface<eng::Size> {};

TEST_P(DressScreenshotTest, DressUpAndDesign) {
    launch(GetParam().width, GetParam().height);
    DressLayer* dress = openDress(MODEL_CAT2);
    ASSERT_NE(dress, nullptr);
    tapWidget(dress->getUIRoot(), "clothes_1");
    driver->advance(0.6f);
    shoot("dress_outfit_picker");
    pickDressItem(dress, 1);
    driver->advance(0.6f);
    const struct {
        int index;
        float x, y;
    } stickers[] = {{0, 0.42f, 0.80f}, {3, 0.40f, 0.42f}, {9, 0.20f, 0.70f}, {11, 0.60f, 0.82f}};
    for (const auto& s : stickers) {
        tapWidget(dress->getUIRoot(), "accessories_1");
        driver->advance(0.6f);
        pickDressItem(dress, s.index);
        driver->advance(0.4f);
        driver->drag(eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2),
                     eng::Vec2(SCREEN_SIZE.width * s.x, SCREEN_SIZE.height * s.y), 10);
        driver->advance(0.3f);
    }
    shoot("dress_outfit_stickers");
    tapWidget(dress->getUIRoot(), "accessories_1");
    driver->advance(0.6f);
    shoot("dress_sticker_picker");
    tapWidget(dress->getUIRoot(), "public_btn_photo");
    driver->stepFrames(2);
    ASSERT_NE(screen<DesignLayer>(), nullptr);
    driver->advance(0.5f);
    shoot("design");
}

INSTANTIATE_TEST_SUITE_P(Frames, DressScreenshotTest,
                         ::testing::Values(eng::Size(1136, 640), eng::Size(1920, 1080)),
                         [](const ::testing::TestParamInfo<eng::Size>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace dresstest
