#include "UiTestHarness.h"

#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"

using namespace eng;
using uitest::UiTest;

namespace {

// A 100 x 100 frame at one pixel per unit, black background.
class WidgetDrawTest : public UiTest {
protected:
    uint32_t pixelAt(Node* root, float x, float y) {
        CairoRenderer renderer;
        renderer.setFrame(100, 100, 1.f);
        renderer.setBilinear(false);
        renderer.renderScene(root);
        Image* frame = renderer.readFrame();
        uint32_t p = frame->getPixel(static_cast<int>(x), 99 - static_cast<int>(y));
        frame->release();
        return p;
    }
};

constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kRed = 0xFF0000FF;
constexpr uint32_t kBlue = 0x2828C8FF;  // box.png

TEST_F(WidgetDrawTest, PanelFillsItsRectangleAndClipsItsChildren) {
    // Panel 10..50 filled red; a 30 x 30 blue picture 35..65 on it.
    auto* panel = ui::Layout::create();
    panel->setContentSize(Size(40, 40));
    panel->setPosition(Vec2(10, 10));
    panel->setBackGroundColor(Color3B(255, 0, 0));
    auto* image = ui::ImageView::create("ui/box.png");
    image->setPosition(Vec2(40, 40));
    panel->addChild(image);
    scene->addChild(panel);

    struct Case {
        bool clipping;
        Vec2 point;
        uint32_t expected;
    };
    const Case cases[] = {
        {false, {15, 15}, kRed},  {false, {45, 45}, kBlue}, {false, {60, 60}, kBlue},
        {false, {5, 5}, kBlack},  {true, {15, 15}, kRed},   {true, {45, 45}, kBlue},
        {true, {60, 60}, kBlack}, {true, {55, 45}, kBlack}, {false, {55, 45}, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "clipping " << c.clipping << " at " << c.point.x << "," << c.point.y);
        panel->setClippingEnabled(c.clipping);
        EXPECT_EQ(pixelAt(scene, c.point.x, c.point.y), c.expected);
    }
}

TEST_F(WidgetDrawTest, ButtonShowsOnePictureAtATime) {
    auto* button = ui::Button::create("ui/btn_normal.png", "ui/btn_pressed.png");
    button->setPosition(Vec2(50, 50));
    scene->addChild(button);
    EXPECT_EQ(pixelAt(scene, 50, 50), 0xC82828FFu);
    touchDown(50, 50);
    EXPECT_EQ(pixelAt(scene, 50, 50), 0x28C828FFu);
    // Drawn 1.1 times larger while pressed: 44 wide instead of 40.
    EXPECT_EQ(pixelAt(scene, 71, 50), 0x28C828FFu);
    touchUp(50, 50);
    EXPECT_EQ(pixelAt(scene, 71, 50), kBlack);
}

}  // namespace
