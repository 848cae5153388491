/*
 * Checks how two sliders turn finger positions into values, and how a nine-part picture lays out
 * its slices. Touches go through the harness to a track whose 100 units run from x 150 to 250, and
 * listeners collect each reported value. The sliders differ in what they report: the control
 * slider tells its listener about values set by code too, the widget slider just about those set
 * by touch. The slice test needs no touch and compares rectangles for several sizes, a mirrored
 * picture and explicit insets.
 */
#include "UiTestHarness.h"

using namespace eng;
using uitest::UiTest;

namespace {

// Adds nothing to the base fixture; it gives these tests their own suite name.
class SliderTest : public UiTest {};

// Track 100 x 10 centred at (200, 200): x 150 is the left end, 250 the right end.
TEST_F(SliderTest, ControlSliderClampsAndReportsEveryChange) {
    auto* slider = extension::ControlSlider::create("ui/track.png", "ui/track.png", "ui/thumb.png");
    ASSERT_NE(slider, nullptr);
    slider->setPosition(Vec2(200, 200));
    scene->addChild(slider);
    slider->setMaximumValue(100);
    slider->setMinimumValue(20);
    // The value has followed the new minimum without a call to setValue. The listener is added
    // later, so this change is not in its list.
    EXPECT_EQ(slider->getValue(), 20.f);

    std::vector<float> values;
    slider->addTargetWithActionForControlEvents(
        slider,
        [&](Ref* sender, extension::Control::EventType e) {
            EXPECT_EQ(sender, slider);
            EXPECT_EQ(e, extension::Control::EventType::VALUE_CHANGED);
            values.push_back(slider->getValue());
        },
        extension::Control::EventType::VALUE_CHANGED);

    struct Case {
        float set;
        float expected;
    };
    // Five calls must give five reports. The repeated 100 and the clamped 150 leave the value as
    // it was, yet both are reported.
    for (Case c : {Case{100, 100}, Case{100, 100}, Case{150, 100}, Case{-5, 20}, Case{60, 60}}) {
        slider->setValue(c.set);
        EXPECT_EQ(slider->getValue(), c.expected);
    }
    EXPECT_EQ(values, (std::vector<float>{100, 100, 100, 20, 60}));
    // Thumb and progress follow the value: 60 is half way between 20 and 100.
    EXPECT_EQ(slider->getThumbSprite()->getPosition().x, 50.f);
    // (60 - 20) / (100 - 20) = 0.5, so half of the 100 wide track picture is shown.
    EXPECT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 50.f);

    values.clear();
    touchDown(175, 200);  // a quarter along
    touchMove(300, 200);  // past the right end
    touchUp(300, 200);
    ASSERT_GE(values.size(), 3u);
    // x 175 is 25 of 100 along the track, and 20 + 0.25 * 80 = 40.
    EXPECT_EQ(values.front(), 40.f);
    EXPECT_EQ(values.back(), 100.f);

    values.clear();
    slider->setEnabled(false);
    tap(200, 200);
    EXPECT_TRUE(values.empty());
}

TEST_F(SliderTest, MissingPictureGivesNull) {
    EXPECT_EQ(extension::ControlSlider::create("ui/track.png", "ui/none.png", "ui/thumb.png"),
              nullptr);
    // The harness keeps lines of level WARNING and above, so the missing picture must be logged at
    // least as a warning.
    EXPECT_FALSE(logLines.empty());
}

TEST_F(SliderTest, WidgetSliderFollowsTheFinger) {
    auto* slider = ui::Slider::create("ui/track.png", "ui/track.png", "ui/thumb.png");
    slider->setPosition(Vec2(200, 200));
    scene->addChild(slider);
    std::vector<int> percents;
    slider->addEventListener(
        [&](Ref*, ui::Slider::EventType) { percents.push_back(slider->getPercent()); });
    slider->setPercent(130);
    EXPECT_EQ(slider->getPercent(), 100);
    slider->setPercent(-3);
    EXPECT_EQ(slider->getPercent(), 0);
    // Setting the percentage by code clamps it to 0 to 100 but sends no event.
    EXPECT_TRUE(percents.empty());

    touchDown(180, 200);
    touchMove(230, 200);
    touchMove(400, 200);
    touchUp(400, 200);
    // 180 - 150 = 30 and 230 - 150 = 80, while 400 is past the end and gives 100. The lift at the
    // same place adds no fourth entry.
    EXPECT_EQ(percents, (std::vector<int>{30, 80, 100}));
    EXPECT_EQ(slider->getThumbRenderer()->getPosition().x, 100.f);
}

TEST_F(SliderTest, Scale9KeepsCornersAndStretchesTheMiddle) {
    // 9 x 9 picture, middle third stretchable: corners stay 3 x 3.
    auto* box = extension::Scale9Sprite::create("ui/panel.png");
    ASSERT_NE(box, nullptr);
    box->setPreferredSize(Size(30, 21));
    // Destination y runs upwards, so the top row starts at 21 - 3 = 18. Source y runs downwards,
    // which is why the top row's source below has y 0.
    EXPECT_EQ(box->getSliceDestination(0, 0), Rect(0, 18, 3, 3));   // top-left
    EXPECT_EQ(box->getSliceDestination(1, 1), Rect(3, 3, 24, 15));  // middle
    EXPECT_EQ(box->getSliceDestination(2, 2), Rect(27, 0, 3, 3));   // bottom-right
    EXPECT_EQ(box->getSliceSource(2, 0), Rect(6, 0, 3, 3));
    // Smaller than both corners: corners shrink, no middle.
    box->setPreferredSize(Size(4, 9));
    // The width of 4 is split into 2 and 2, while the height of 9 still has room for three rows of
    // 3.
    EXPECT_EQ(box->getSliceDestination(0, 1), Rect(0, 3, 2, 3));
    EXPECT_EQ(box->getSliceDestination(1, 1).size.width, 0.f);
    // Mirrored: the left column is drawn at the right.
    box->setPreferredSize(Size(30, 21));
    box->setFlippedX(true);
    // The column's x is mirrored within the width: 30 - 0 - 3 = 27.
    EXPECT_EQ(box->getSliceDestination(0, 0), Rect(27, 18, 3, 3));
    // Explicit insets: a 1-pixel border.
    box->setCapInsets(Rect(1, 1, 7, 7));
    box->setFlippedX(false);
    // The corner is now 1 x 1, so the top row starts at 21 - 1 = 20.
    EXPECT_EQ(box->getSliceDestination(0, 0), Rect(0, 20, 1, 1));
    EXPECT_EQ(box->getSliceSource(1, 1), Rect(1, 1, 7, 7));
}

}  // namespace
