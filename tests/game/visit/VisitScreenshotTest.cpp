// Pictures of every stage of a visit at two screen shapes, for review: the first tip, the
// tray, the iodine, the band-aids, the instruments, the x-ray window over the skeleton, the
// magnifier under the finger, the find, the fracture's treatment and the ribbons.
#include <filesystem>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/InjureManger.h"
#include "Classes/views/InjureSprite.h"
#include "engine/render/Image.h"
#include "tests/support/ScreenshotTool.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

// Plays one whole visit with a broken bone through simulated touches and saves a picture at each
// stage, once for each of the four size and pet pairs listed at the end. The test body is one
// unbroken sequence: every drop, hold and lift leaves the state the next picture needs, so steps
// cannot be reordered or left out singly. The fixture base supplies the driver and the finger, and
// the screenshot tool is built on that driver once launch has run. Pictures are not compared with
// stored ones; each is checked for being saved, readable and of the frame's size.
struct Frame {
    float width;
    float height;
    ModelName model;
};

class VisitScreenshots : public VisitTest, public testing::WithParamInterface<Frame> {
protected:
    void TearDown() override {
        shots.reset();  // before the driver it hooks into goes
        VisitTest::TearDown();
    }
    void shoot(const std::string& name) {
        const Frame f = GetParam();
        // The pet number is part of the name because each size is run with two pets. Without it
        // the second run at 1136x640 would overwrite the first one's pictures.
        const std::string file = std::to_string(static_cast<int>(f.width)) + "x" +
                                 std::to_string(static_cast<int>(f.height)) + "-pet" +
                                 std::to_string(static_cast<int>(f.model)) + "-" + name;
        // A failed assertion in this helper ends the helper and not the test, so the later stages
        // are still played and photographed.
        ASSERT_TRUE(shots->shoot(file)) << file;
        // Reading the file back from disk shows that it decodes and has one pixel for each unit of
        // the frame.
        eng::Image image;
        ASSERT_TRUE(image.initWithFile(shots->folder() + "/" + file + ".png"));
        EXPECT_EQ(image.getWidth(), static_cast<int>(f.width));
        EXPECT_EQ(image.getHeight(), static_cast<int>(f.height));
    }
    std::unique_ptr<shelltest::ScreenshotTool> shots;
};

TEST_P(VisitScreenshots, EveryStage) {
    const Frame f = GetParam();
    launch(f.width, f.height);
    shots = std::make_unique<shelltest::ScreenshotTool>(*driver, KV_VISIT_SCREENSHOT_DIR);
    GameLayer* g = startVisit(f.model, INJURE_BONE_BREAK);
    ASSERT_NE(g, nullptr);
    driver->advance(1.0f);
    shoot("01-tip-hurt");
    closeTip();
    driver->advance(0.6f);
    shoot("02-tray");

    InjureSprite* glass = injure(INJURE_GLASS);
    InjureSprite* wound = injure(INJURE_SKIN_WOUND);
    // Both points are taken before any tool is used, then reused for the tweezers, the iodine and
    // the band-aids.
    const eng::Vec2 glassAt = shelltest::worldCentre(glass);
    const eng::Vec2 woundAt = shelltest::worldCentre(wound);
    dropToolOn(trayTool("content/game/tweezers_d.png"), glassAt);
    holdToolOver(trayTool("content/game/tweezers_2_d.png"), glassAt);
    wiggle(60);
    lift();
    holdToolOver(trayTool("content/game/tweezers_2_d.png"), woundAt);
    // This 25 and the 35 after the picture add up to the 60 the glass got in one go, so the
    // picture catches the iodine partway through.
    wiggle(25);
    shoot("03-iodine");
    wiggle(35);
    lift();
    dropToolOn(trayTool("content/game/bandaid_d.png"), glassAt);
    holdToolOver(trayTool("content/game/bandaid_d.png"), woundAt);
    shoot("04-bandaid");
    lift();
    driver->advance(0.5f);
    shoot("05-instruments");

    auto* manager = InjureManger::getInstance();
    const eng::Rect body = manager->getBoneRect("rash");
    holdToolOver(g->getXrayTool(), eng::Vec2(body.getMidX() + 40, body.getMidY() - 60), 8,
                 Path::AcrossThenDown);
    driver->advance(0.2f);
    shoot("06-xray");
    lift();
    holdToolOver(g->getMagnifierTool(), centre(manager->getBoneRect("neck")), 8,
                 Path::DownThenAcross);
    driver->advance(0.2f);
    shoot("07-magnifier");
    // The lens follows the finger across the body.
    for (int i = 0; i < 10; ++i) {
        // Ten moves of (18, -6) shift the finger by (180, -60) in all. The fixture's own finger
        // position is updated with each touch so that the two agree.
        m_finger = m_finger + eng::Vec2(18, -6);
        driver->touchMove(m_finger);
        driver->stepFrame();
    }
    shoot("07b-magnifier-moved");
    lift();

    holdToolOver(g->getXrayTool(), centre(manager->getBoneRect("duangu1")), 8,
                 Path::AcrossThenDown);
    lift(1.0f);
    shoot("08-found");
    closeTip();
    shoot("09-treatment");
    holdToolOver(find<kids::KDTargetRectSprite>(g->getTreatLayer()),
                 centre(manager->getBoneRect("duangu1")));
    shoot("10-roller");
    lift(1.2f);
    shoot("11-bandaging");
    // Waits for the cured message one frame at a time and gives up after 300 frames, so a
    // treatment that does not finish cannot hang the run.
    for (int i = 0; i < 300 && told("treatment_cured").empty(); ++i) {
        driver->stepFrame();
    }
    driver->advance(1.5f);
    shoot("12-ribbons");
}

INSTANTIATE_TEST_SUITE_P(Frames, VisitScreenshots,
                         testing::Values(Frame{1136, 640, MODEL_DOG1},
                                         Frame{1920, 1080, MODEL_CAT1},
                                         Frame{1136, 640, MODEL_CAT2},
                                         Frame{1920, 1080, MODEL_DOG2}),
                         [](const testing::TestParamInfo<Frame>& info) {
                             // Test names must be unique within the suite, and each size occurs
                             // twice, so the model number is what tells the runs apart.
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height)) + "Model" +
                                    std::to_string(static_cast<int>(info.param.model));
                         });

}  // namespace
}  // namespace visittest
