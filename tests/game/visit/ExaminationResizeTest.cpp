// A window resized during a visit: the trays the screens place from the right edge in code
// keep to it, in or out as they were, exactly where a screen built at the new size puts them.
#include "Classes/DesignSpace.h"
#include "Classes/layers/GameLayer.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "tests/support/VisitFixture.h"

namespace visittest {
namespace {

class ExaminationResizeTest : public VisitTest {
protected:
    void resizeTo(float width, float height) {
        eng::Director::getInstance()->getView()->setFrameSize(width, height);
        app->onFrameResized();
        driver->stepFrame();
    }
};

TEST_F(ExaminationResizeTest, TheTrayKeepsToTheRightEdgeInOrOut) {
    struct Frame {
        float width, height;
    };
    const Frame frames[] = {{1920, 1080}, {800, 1280}, {1024, 1024}, {2436, 1125}, {1136, 640}};
    GameLayer* screen = startVisit(MODEL_DOG1, INJURE_BONE_BREAK);
    ASSERT_NE(screen, nullptr);
    // Tip open: the tray waits off the right edge.
    for (const Frame& f : frames) {
        SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height) + ", out");
        resizeTo(f.width, f.height);
        EXPECT_EQ(screen->getSurgicalTray()->getPosition(), GameLayer::trayOutPosition());
    }
    closeTip();
    driver->advance(0.2f);  // resized while it slides in: it ends where it would have
    for (const Frame& f : frames) {
        SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height) + ", in");
        resizeTo(f.width, f.height);
        EXPECT_EQ(screen->getSurgicalTray()->getPosition(), GameLayer::trayInPosition());
    }
}

}  // namespace
}  // namespace visittest
