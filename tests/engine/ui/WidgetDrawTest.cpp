/*
 * Checks how UI widgets end up as pixels. The tests build a widget, render a 100 x 100 frame
 * through CairoRenderer and compare packed colours at chosen points, or whole frames in the text
 * test. Rendering reads the node tree as it stands, so a test can change a widget or send it a
 * touch and sample again straight away. Sample points are picked so that a wrong result changes
 * the colour there: just past a clip, just outside the resting size, or under a covering child.
 */
#include "UiTestHarness.h"

#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/LayerColor.h"

#include <functional>
#include <string>
#include <vector>

using namespace eng;
using uitest::UiTest;

namespace {

// A 100 x 100 frame at one pixel per unit, black background.
class WidgetDrawTest : public UiTest {
protected:
    // Takes world coordinates with y pointing up, while image rows count from the top, hence 99 -
    // y: a point at y = 5 is read from row 94. Coordinates have to stay within 0..99. The image
    // from readFrame() belongs to the caller, so it is released once the pixel is read.
    uint32_t pixelAt(Node* root, float x, float y) {
        CairoRenderer renderer;
        renderer.setFrame(100, 100, 1.f);
        // Without smoothing the picture's pixels keep their exact colours, so tests can compare
        // for equality instead of within a tolerance.
        renderer.setBilinear(false);
        renderer.renderScene(root);
        Image* frame = renderer.readFrame();
        uint32_t p = frame->getPixel(static_cast<int>(x), 99 - static_cast<int>(y));
        frame->release();
        return p;
    }
};

// Colours are packed as 0xRRGGBBAA with alpha in the low byte, so opaque black is 0x000000FF and
// not 0.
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
    // (60, 60) lies in the picture but past the panel's edge at 50 on both axes, (55, 45) past it
    // on x alone; clipping has to turn both from blue to black. (45, 45) is inside both and stays
    // blue either way.
    const Case cases[] = {
        {false, {15, 15}, kRed},  {false, {45, 45}, kBlue}, {false, {60, 60}, kBlue},
        {false, {5, 5}, kBlack},  {true, {15, 15}, kRed},   {true, {45, 45}, kBlue},
        {true, {60, 60}, kBlack}, {true, {55, 45}, kBlack}, {false, {55, 45}, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "clipping " << c.clipping << " at " << c.point.x << "," << c.point.y);
        // One panel serves all cases, and the last one switches clipping off after it was on, so a
        // clip that stuck would be noticed.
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
    // Black again shows that the enlargement is gone: the resting button ends at 50 + 20 = 70, the
    // pressed one at 50 + 22 = 72.
    EXPECT_EQ(pixelAt(scene, 71, 50), kBlack);
}

// The game empties a tray (an image view) of the tools put on it with removeAllChildren():
// the widget's own pictures stay, draw, take touches and survive the widget's next change.
TEST_F(WidgetDrawTest, RemoveAllChildrenKeepsTheWidgetsOwnParts) {
    struct Case {
        const char* what;
        std::function<ui::Widget*()> make;
        std::function<void(ui::Widget*)> change;  // a call that uses the widget's pictures
        Vec2 at;                                  // a point on its own picture
    };
    const Case cases[] = {
        {"image view",
         [] { return ui::ImageView::create("ui/box.png"); },
         [](ui::Widget* w) { static_cast<ui::ImageView*>(w)->loadTexture("ui/box.png"); },
         {50, 50}},
        {"button",
         [] {
             auto* b = ui::Button::create("ui/btn_normal.png", "ui/btn_pressed.png");
             b->setTitleText("Go");
             return b;
         },
         [](ui::Widget* w) {
             auto* b = static_cast<ui::Button*>(w);
             b->loadTextureNormal("ui/btn_normal.png");
             b->setTitleText("Go on");
         },
         {32, 42}},  // a corner, clear of the caption
        {"panel with a background",
         [] {
             auto* l = ui::Layout::create();
             l->setContentSize(Size(40, 40));
             l->setAnchorPoint(Vec2(0.5f, 0.5f));
             l->setBackGroundImage("ui/panel.png");
             return l;
         },
         [](ui::Widget* w) { static_cast<ui::Layout*>(w)->setBackGroundImage("ui/panel.png"); },
         {50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's widget, which would otherwise still lie under the sample
        // point.
        scene->removeAllChildren();
        ui::Widget* widget = c.make();
        widget->setPosition(Vec2(50, 50));
        scene->addChild(widget);
        const uint32_t own = pixelAt(scene, c.at.x, c.at.y);
        // Guards the comparisons below: if the widget drew nothing, black would later match black
        // and prove nothing.
        ASSERT_NE(own, kBlack);
        // Counted before the tool and the tick go on, so the test does not depend on how many
        // nodes a widget builds for itself.
        const size_t ownChildren = widget->getChildrenCount();

        auto* tool = LayerColor::create(Color4B(0, 255, 0, 255), 100, 100);
        // In the widget's own space: a 40 wide widget centred at 50 starts at 30, so the layer
        // spans -20..80 in the frame and covers both sample points.
        tool->setPosition(Vec2(-50, -50));
        widget->addChild(tool, 1);
        auto* tick = ui::ImageView::create("ui/tick.png");
        tick->setPosition(Vec2(-200, -200));  // off the frame: a widget child, not drawn
        widget->addChild(tick, 2);
        step();  // the pool lets go: the widget holds the only references
        ASSERT_EQ(pixelAt(scene, c.at.x, c.at.y), 0x00FF00FFu);

        widget->removeAllChildren();
        EXPECT_EQ(widget->getChildrenCount(), ownChildren);
        EXPECT_TRUE(widget->getWidgetChildren().empty());
        EXPECT_EQ(pixelAt(scene, c.at.x, c.at.y), own);
        // The reload works on the widget's own pictures, so it shows that removeAllChildren() left
        // them usable and not just visible.
        c.change(widget);
        EXPECT_EQ(pixelAt(scene, c.at.x, c.at.y), own);

        std::vector<std::string> heard;
        // Switched on for all three kinds, since a panel lets touches through until it is told to
        // take them.
        widget->setTouchEnabled(true);
        widget->addTouchEventListener(
            [&heard](Ref*, ui::Widget::TouchEventType t) { heard.push_back(uitest::name(t)); });
        tap(c.at.x, c.at.y);
        EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended"}));
    }
}

// Setters only note changes now: a text changed one setter at a time must measure and draw
// like one made in one go, whatever was asked in between, and a size the game gives a label
// after a change stays.
TEST_F(WidgetDrawTest, TextChangedSetterBySetterMatchesOneMadeAtOnce) {
    auto frameOf = [](Node* node) {
        CairoRenderer renderer;
        renderer.setFrame(100, 100, 1.f);
        renderer.renderScene(node);
        // RefPtr takes a reference of its own, so the one that came with readFrame() is given back
        // at once; the image then lives until the lambda returns.
        RefPtr<Image> frame(renderer.readFrame());
        frame->release();
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                pixels.push_back(frame->getPixel(x, y));
            }
        }
        return pixels;
    };
    auto* once = ui::Text::create("Wash the kitten", "", 12.f);
    once->setTextAreaSize(Size(60, 50));
    once->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    once->setTextVerticalAlignment(TextVAlignment::BOTTOM);
    once->setPosition(Vec2(50, 50));

    for (bool peek : {false, true}) {
        SCOPED_TRACE(peek ? "measured between setters" : "measured at the end");
        // Starts with another string and size, so a setter whose change got lost shows in the
        // comparison. Neither text has a parent or is retained here, so a call to step() would let
        // the pool free them.
        auto* stepwise = ui::Text::create("x", "", 30.f);
        stepwise->setPosition(Vec2(50, 50));
        // With peek on, the text is drawn and measured after each setter, so the next setter has
        // to mark it as changed again. With peek off, the changes pile up and are applied
        // together.
        auto look = [&] {
            if (peek) {
                frameOf(stepwise);
                EXPECT_GT(stepwise->getVirtualRenderer()->getLineCount(), 0);
            }
        };
        look();
        stepwise->setFontSize(12.f);
        look();
        stepwise->setString("Wash the kitten");
        look();
        stepwise->setTextAreaSize(Size(60, 50));
        look();
        stepwise->setTextHorizontalAlignment(TextHAlignment::RIGHT);
        look();
        stepwise->setTextVerticalAlignment(TextVAlignment::BOTTOM);
        EXPECT_EQ(stepwise->getContentSize().width, once->getContentSize().width);
        EXPECT_EQ(stepwise->getContentSize().height, once->getContentSize().height);
        EXPECT_EQ(stepwise->getVirtualRenderer()->getLineCount(),
                  once->getVirtualRenderer()->getLineCount());
        EXPECT_GT(once->getVirtualRenderer()->getLineCount(), 1);  // the area wraps it
        EXPECT_EQ(frameOf(stepwise), frameOf(once));
    }

    Label* label = Label::createWithTTF("Hello", "", 12.f);
    label->setString("Hello there");
    // Set while the new string may still be waiting to be measured: that measuring must not
    // overwrite the 7, neither when the size is asked for nor when the label is drawn. The next
    // setString() does replace it.
    label->setContentSize(Size(7, 7));
    EXPECT_EQ(label->getContentSize().width, 7.f);
    frameOf(label);
    EXPECT_EQ(label->getContentSize().width, 7.f);
    label->setString("Bye");
    EXPECT_NE(label->getContentSize().width, 7.f);
}

}  // namespace
