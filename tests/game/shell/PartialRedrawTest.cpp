// Redrawing only what changed gives the frames a whole redraw gives, pixel for pixel, through
// every front screen and dialog: the home screen's turning halo, the exit dialog popping in and
// out, the selection dropping in, its return dialog and a message.
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/base/LayerBase.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "tests/support/RedrawCheck.h"
#include "tests/support/ShellFixture.h"

namespace shelltest {
namespace {

class PartialRedrawTest : public ShellTest, public ::testing::WithParamInterface<eng::Size> {};

TEST_P(PartialRedrawTest, EveryFrontScreenMatchesAWholeRedraw) {
    const eng::Size frame = GetParam();
    launch(frame.width, frame.height);
    RedrawCheck check;
    const auto advance = [&](float dt) { driver->advance(dt); };
    const float dt = 1.f / 30.f;

    check.frame("home");
    check.run(12, dt, advance, "home, the halo turning");
    // Only the halo moves: none of these frames is drawn whole, so the check means something.
    EXPECT_EQ(check.partialFrames, 12);
    driver->pressBack();
    check.run(12, dt, advance, "exit dialog popping in");
    HomeLayerBase::s_pExitDialog->dismiss();
    check.run(15, dt, advance, "exit dialog going");

    HomeLayer* home = find<HomeLayer>();
    ASSERT_NE(home, nullptr);
    driver->tap(worldCentre(home->getPlayItem()));
    check.run(20, dt, advance, "to the selection");

    SelectLayer* select = find<SelectLayer>();
    ASSERT_NE(select, nullptr);
    select->LayerBase::onKeyReleased();
    check.run(12, dt, advance, "return dialog");
    LayerBase::s_pBackDialog->dismiss();
    check.run(15, dt, advance, "return dialog going");
    kids::KDDialog::show(select, "Your picture is saved in the album!", "OK", "", 9909);
    check.run(12, dt, advance, "message");
}

INSTANTIATE_TEST_SUITE_P(Frames, PartialRedrawTest,
                         ::testing::Values(eng::Size(1136, 640), eng::Size(1920, 1080)),
                         [](const ::testing::TestParamInfo<eng::Size>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

}  // namespace
}  // namespace shelltest
