// The examination stage redrawn only where it changed gives the frames a whole redraw gives,
// pixel for pixel, while the x-ray and the magnifying glass (masked views that move with the
// finger) are dragged over the pet, held and let go.
#include <gtest/gtest.h>

#include "Classes/model/InjureInfo.h"
#include "tests/game/instruments/InstrumentFixture.h"
#include "tests/support/RedrawCheck.h"

using namespace instrumenttest;

namespace {

struct ToolCase {
    const char* name;
    ModelName model;
    int kind;
    const char* area;  // where the tool goes
    bool xray;
};

class PartialRedrawTest : public InstrumentTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(PartialRedrawTest, DraggingAToolMatchesAWholeRedraw) {
    const ToolCase& c = GetParam();
    buildStage(c.model, c.kind);
    kids::KDTargetRectSprite* tool = c.xray ? m_pXrayTool : m_pMagnifierTool;
    ASSERT_NE(tool, nullptr);
    shelltest::RedrawCheck check;
    check.frame("the stage");
    const eng::Rect start = collisionWorld(tool);
    const eng::Vec2 delta = areaCentre(c.area) - eng::Vec2(start.getMidX(), start.getMidY());
    pressAndDragTo(tool, eng::Vec2(start.getMidX(), start.getMidY()) + delta * 0.1f, 1);
    check.frame("picked up");
    for (int i = 0; i < 9; ++i) {
        moveBy(delta * 0.1f, 1);
        check.frame("dragged, step " + std::to_string(i));
    }
    const int partial = check.partialFrames;
    check.run(
        8, 1.f / 30.f, [&](float dt) { driver->advance(dt); }, "held");
    lift();
    check.run(
        15, 1.f / 30.f, [&](float dt) { driver->advance(dt); }, "let go");
    EXPECT_GT(partial, 0) << "a tool dragged over a still stage changes only part of it";
}

INSTANTIATE_TEST_SUITE_P(
    Tools, PartialRedrawTest,
    ::testing::Values(ToolCase{"xray", MODEL_DOG1, INJURE_BONE_BREAK, "duangu1", true},
                      ToolCase{"magnifier", MODEL_DOG2, INJURE_RASH, "rash", false}),
    [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

}  // namespace
