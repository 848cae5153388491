// A window resized during a visit: the trays the screens place from the right edge in code
// keep to it, in or out as they were, exactly where a screen built at the new size puts them.
#include <string>
#include <vector>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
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
    GameLayer* screen = nullptr;
};

TEST_F(ExaminationResizeTest, TheTrayKeepsToTheRightEdgeInOrOut) {
    struct Frame {
        float width, height;
    };
    const Frame frames[] = {{1920, 1080}, {800, 1280}, {1024, 1024}, {2436, 1125}, {1136, 640}};
    screen = startVisit(MODEL_DOG1, INJURE_BONE_BREAK);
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

// At every shape the window takes: the splinter's and the wound's tools stand whole on
// the screen, inside the tray's panel (clear of its rim), none over another.
TEST_F(ExaminationResizeTest, TheTrayToolsStandWholeOnScreenInsideTheTray) {
    struct Frame {
        float width, height;
    };
    const Frame frames[] = {{1136, 640}, {1920, 1080}, {2400, 1100}, {2048, 1536}, {800, 1280}};
    const float rim = 40.0f;  // the tray picture's frame, left of its panel
    auto worldBox = [](eng::Node* node) {
        const eng::Rect local = node->getBoundingBox();
        const eng::Vec2 origin = node->getParent()->convertToWorldSpace(local.origin);
        return eng::Rect(origin.x, origin.y, local.size.width, local.size.height);
    };
    auto check = [&](const std::string& where) {
        SCOPED_TRACE(where);
        const eng::Rect tray = worldBox(screen->getSurgicalTray());
        std::vector<eng::Rect> seen;
        for (eng::Node* child : screen->getSurgicalTray()->getChildren()) {
            auto* tool = dynamic_cast<kids::KDTargetRectSprite*>(child);
            if (tool == nullptr) {
                continue;
            }
            SCOPED_TRACE(tool->getStillTexture());
            const eng::Rect box = worldBox(tool);
            EXPECT_GE(box.getMinX(), tray.getMinX() + rim);
            EXPECT_GE(box.getMinY(), 0.0f);
            EXPECT_LE(box.getMaxX(), SCREEN_SIZE.width);
            EXPECT_LE(box.getMaxY(), SCREEN_SIZE.height);
            for (const eng::Rect& other : seen) {
                EXPECT_FALSE(box.intersectsRect(other));
            }
            seen.push_back(box);
        }
        EXPECT_EQ(seen.size(), 3u);  // tweezers, iodine, band-aid
    };
    screen = startVisit(MODEL_CAT2, INJURE_FEVER);
    ASSERT_NE(screen, nullptr);
    closeTip();
    driver->advance(0.6f);
    for (const Frame& f : frames) {
        resizeTo(f.width, f.height);
        check(std::to_string(int(f.width)) + "x" + std::to_string(int(f.height)));
    }
}

TEST_F(ExaminationResizeTest, AToolHeldThroughAResizeMovesOnByTheFingersStepOnly) {
    GameLayer* screen = startVisit(MODEL_DOG1, INJURE_BONE_BREAK);
    ASSERT_NE(screen, nullptr);
    closeTip();
    driver->advance(0.6f);  // the tray is in
    kids::KDTargetRectSprite* tool = trayTool("content/game/tweezers_d.png");
    ASSERT_NE(tool, nullptr);
    // Picked up and held a little off the tray, over no injury.
    holdToolOver(tool, centre(tool->_getActionRectWorld()) + eng::Vec2(-120.0f, 60.0f));
    const eng::Vec2 step(6.0f, -4.0f);
    struct Frame {
        float width, height;
    };
    for (const Frame& f : {Frame{800, 1280}, Frame{1136, 640}}) {
        SCOPED_TRACE(std::to_string(f.width) + "x" + std::to_string(f.height));
        const eng::Size before = SCREEN_SIZE;
        resizeTo(f.width, f.height);
        // The tool went along with the design frame, and so did the finger holding it.
        m_finger = m_finger + eng::Vec2((SCREEN_SIZE.width - before.width) * 0.5f,
                                        (SCREEN_SIZE.height - before.height) * 0.5f);
        const eng::Vec2 held = shelltest::worldCentre(tool);
        m_finger = m_finger + step;
        driver->touchMove(m_finger);
        driver->stepFrame();
        const eng::Vec2 moved = shelltest::worldCentre(tool) - held;
        EXPECT_NEAR(moved.x, step.x, 0.01f);
        EXPECT_NEAR(moved.y, step.y, 0.01f);
    }
    lift();
}

}  // namespace
}  // namespace visittest
