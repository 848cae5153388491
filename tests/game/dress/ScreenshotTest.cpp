// Pictures of the dress-up and design screens at two window sizes, written into the build tree
// for a person to look at: outfits and stickers, the open pickers, strokes, the saved picture.
#include "Classes/DesignSpace.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/DressLayer.h"
#include "Classes/views/DressSelectLayer.h"
#include "Classes/views/PenSelectLayer.h"
#include "engine/render/Render.h"
#include "tests/game/dress/DressFixture.h"

#ifndef KV_DRESS_SCREENSHOT_DIR
// Plays the dress-up and design screens by touch and calls shoot at chosen moments, once for each
// window size listed at the end. Each step builds on the screen the step before it left: a picker
// is opened, given time to come in, then used, so the waits and the order belong together. The
// tests compare no picture with a stored one. They fail when a screen does not open, or when the
// album does not hold exactly one file that loads and can be written again as PNG.
#define KV_DRESS_SCREENSHOT_DIR "screenshots"
#endif

namespace dresstest {
namespace {

// The parameter is the window size. Each test hands it to launch first, so one body serves every
// shape.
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
    // x and y are fractions of the screen, not points, so a sticker lands in the same relative
    // place at each window size: on a screen 1000 wide, 0.42 gives 420.
    const struct {
        int index;
        float x, y;
    } stickers[] = {{0, 0.42f, 0.80f}, {3, 0.40f, 0.42f}, {9, 0.20f, 0.70f}, {11, 0.60f, 0.82f}};
    for (const auto& s : stickers) {
        // The picker is opened anew for each sticker. The drag below starts at the middle of the
        // screen, so it relies on the sticker just picked lying there.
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
    // Ends the test here if the photo button did not lead on; the pointer fetched below has no
    // check of its own.
    ASSERT_NE(screen<DesignLayer>(), nullptr);
    driver->advance(0.7f);  // past the moment a new screen's buttons wait
    shoot("design");

    // A child's drawing: a wavy chalk line, a highlighter loop over the photo, magic stars.
    DesignLayer* design = screen<DesignLayer>();
    // Takes the points by value, so the fractions can be turned into screen positions in place
    // without touching the caller's list.
    auto path = [&](std::vector<eng::Vec2> points) {
        for (eng::Vec2& p : points) {
            p = eng::Vec2(SCREEN_SIZE.width * p.x, SCREEN_SIZE.height * p.y);
        }
        driver->drag(points, 40);
        driver->stepFrames(2);
    };
    pickPen(design, "Button_51", 2);
    driver->advance(0.6f);
    path({{0.06f, 0.30f}, {0.10f, 0.36f}, {0.14f, 0.30f}, {0.18f, 0.36f}, {0.22f, 0.30f}});
    pickPen(design, "Button_55", 11);
    driver->advance(0.6f);
    path({{0.50f, 0.66f}, {0.56f, 0.74f}, {0.63f, 0.68f}, {0.60f, 0.58f}, {0.52f, 0.60f}});
    pickPen(design, "Button_56", 4);
    driver->advance(0.6f);
    path({{0.50f, 0.20f}, {0.58f, 0.30f}, {0.66f, 0.22f}, {0.72f, 0.32f}});
    pickPen(design, "Button_53", 20);
    driver->advance(0.6f);
    path({{0.30f, 0.88f}, {0.36f, 0.94f}, {0.42f, 0.88f}, {0.48f, 0.94f}});
    shoot("design_strokes");
    tapWidget(design->getUIRoot(), "Button_55");
    driver->advance(0.4f);
    shoot("design_pen_picker");
    driver->advance(0.2f);  // the picker takes taps once its guard is over
    driver->tap(worldCentre(design->getPenSelectLayer()->getCloseButton()));
    driver->advance(0.6f);

    tapWidget(design->getUIRoot(), "design_btn_save");
    std::vector<fs::path> files = albumFiles();
    // Also guards files[0] below. A second file would mean that one tap on save wrote two
    // pictures.
    ASSERT_EQ(files.size(), 1u);
    eng::Image saved;
    ASSERT_TRUE(saved.initWithFile(files[0].string()));
    const std::string dir = KV_DRESS_SCREENSHOT_DIR;
    std::error_code ec;
    // With an error_code a failed copy does not throw, so the test goes on to the PNG. Overwriting
    // lets a later run replace the picture of the same size.
    fs::copy_file(files[0], dir + "/saved_" + sizeTag() + ".jpg",
                  fs::copy_options::overwrite_existing, ec);
    // The same picture as PNG, for viewers that show only those.
    EXPECT_TRUE(saved.saveToFile(dir + "/saved_" + sizeTag() + ".png"));
    driver->advance(0.4f);
    shoot("design_saved_message");
}

// Every other pet in one of its outfits, with the plate.
TEST_P(DressScreenshotTest, ThePetsInTheirOutfits) {
    launch(GetParam().width, GetParam().height);
    const struct {
        ModelName model;
        const char* name;
        int outfit;
    } pets[] = {{MODEL_DOG1, "rover", 3}, {MODEL_DOG2, "ringo", 5}, {MODEL_CAT1, "pirss", 2}};
    for (const auto& pet : pets) {
        // One launch serves all the pets: openDress is called again for each, and the pet's name
        // in the file name keeps the pictures apart.
        DressLayer* dress = openDress(pet.model);
        ASSERT_NE(dress, nullptr);
        tapWidget(dress->getUIRoot(), "clothes_1");
        driver->advance(0.6f);
        pickDressItem(dress, pet.outfit);
        driver->advance(0.6f);
        tapWidget(dress->getUIRoot(), "plate_1");
        driver->advance(1.0f);
        shoot(std::string("dress_") + pet.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, DressScreenshotTest,
                         ::testing::Values(eng::Size(1136, 640), eng::Size(1920, 1080),
                                           eng::Size(800, 1280)),
                         [](const ::testing::TestParamInfo<eng::Size>& info) {
                             // Test names may not hold a dot. Without the casts to int, to_string
                             // would give 1136.000000; with them the name ends in 1136x640.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace dresstest
