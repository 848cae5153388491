// The pen picker with the shipped pictures and pen table: the panel, the slider's range and
// what it pushes, picks and their sounds, what touches elsewhere do, showing it again, and
// what a pick means for the pen canvas.
#include <string>
#include <vector>

#include "Classes/DesignSpace.h"
#include "Classes/draw/WriteNode.h"
#include "Classes/base/KDKeyboardDispatcher.h"
#include "Classes/Depends/extend/TapGuard.h"
#include "Classes/views/PenSelectLayer.h"
#include "engine/render/Image.h"
#include "engine/render/Render.h"
#include "engine/ui/Button.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/extension/ControlSlider.h"
#include "tests/game/pickers/PickerFixture.h"

namespace pickertest {
namespace {

// Holds one picker for the whole test and turns what it does into plain records: scales pushed by
// the slider, picks, and touches that fall through to the screen. A test shows the picker, lets
// TapGuard::kSeconds pass on the driver's clock, touches it, then compares the records. They pile
// up from the opening onwards, so a test that wants only later events clears them first.
class PenPickerTest : public PickerTest {
protected:
    // The base SetUp and open() come first, because the listener at the end is attached to the
    // screen. The callbacks are set after create(), so the value the slider takes at creation is
    // not recorded; the slider test relies on that.
    void SetUp() override {
        PickerTest::SetUp();
        open();
        // The design screen keeps its picker alive whether shown or not; so does the test.
        picker = PenSelectLayer::create("write/PenInfo.plist");
        ASSERT_NE(picker.get(), nullptr);
        // The slider speaks in percent, from 20 to 100, and the records hold a factor: 50 is
        // stored as 0.5.
        picker->m_sliderCallback = [this](float value) { scales.push_back(value * 0.01f); };
        picker->m_selectCallback = [this](const std::string& kind, int index) {
            picks.emplace_back(kind, index);
        };
        // Whatever lies beneath the picker: it must hear nothing while the picker is shown.
        auto* below = eng::EventListenerTouchOneByOne::create();
        // Returning true claims the touch. Only beginnings are counted, so a tap and a whole drag
        // each add one.
        below->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++touchesBelow;
            return true;
        };
        // With scene graph priority, nodes drawn above the screen are asked first, so this
        // listener hears only the touches that the picker lets through.
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            below, screen);
    }

    // Counts from 0, as the reported picks do, while the picture files count from 1: icon(4) shows
    // file 5.
    eng::Node* icon(int index) {
        return picker->getGridView()->getMenu()->getChildren().at(static_cast<size_t>(index));
    }
    eng::Vec2 iconCentre(int index) { return shelltest::worldCentre(icon(index)); }
    // A closed picker is detached from the screen but still exists, so its parent tells whether it
    // is shown.
    bool shown() const { return picker->getParent() == screen; }
    // Moves the slider's thumb by touch to `value`.
    void slideTo(float value) {
        eng::extension::ControlSlider* slider = picker->getSlider();
        const eng::Size& track = slider->getBackgroundSprite()->getContentSize();
        // Maps the range 20 to 100 onto the track's width: 50 lands at 0.375 of it. Values outside
        // the range are allowed and aim past the ends, so -100 lies 1.5 widths to the left of the
        // track.
        const float x = (value - 20) / 80 * track.width;
        // The drag starts wherever the thumb is now, so calls can follow one another without a
        // reset.
        const eng::Vec2 from = shelltest::worldCentre(slider->getThumbSprite());
        const eng::Vec2 to = slider->convertToWorldSpace(eng::Vec2(x, track.height / 2));
        drag(from, to, 3);
    }

    // This reference keeps the picker alive while it is off the screen; tests go on reading its
    // slider and grid after closing it.
    eng::RefPtr<PenSelectLayer> picker;
    std::vector<float> scales;
    std::vector<std::pair<std::string, int>> picks;
    int touchesBelow = 0;
};

TEST_F(PenPickerTest, PanelLayoutAndTheFirstRowOfIcons) {
    picker->show(screen, "bicolor");
    driver->advance(TapGuard::kSeconds);
    EXPECT_TRUE(shown());
    EXPECT_EQ(picker->getLocalZOrder(), 200);
    EXPECT_EQ(picker->getPanel()->getPosition(),
              eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
    EXPECT_EQ(picker->getPanel()->getLocalZOrder(), 10);
    EXPECT_EQ(picker->getSlider()->getPosition(), eng::Vec2(525, 488));
    EXPECT_EQ(picker->getCloseButton()->getPosition(), eng::Vec2(794, 566));
    EXPECT_EQ(picker->getTitle()->getParent()->getPosition(), eng::Vec2(123.5f, 489));

    kids::KDGridView* grid = picker->getGridView();
    EXPECT_EQ(grid->getPosition(), eng::Vec2(402, 225));
    EXPECT_EQ(grid->getContentSize(), eng::Size(700, 368));
    ASSERT_EQ(grid->getMenu()->getChildrenCount(), 24u);
    // 24 icons at 5 to a row make 5 rows, giving 5 * 95 + 160 = 635. That is more than the 368
    // visible, hence the scrolling checked next.
    EXPECT_FLOAT_EQ(grid->getContainer()->getContentSize().height, 5 * 95 + 160);
    EXPECT_TRUE(grid->canScroll());
    // The step the grid settles by is one row, which is why the drag tests expect the offset to
    // move by exactly 95.
    EXPECT_FLOAT_EQ(grid->m_fAdjustStep, 95);
    // Icon n: row (n - 1) / 5, column (n - 1) % 5, from the icon background's size.
    const eng::Size bg = icon(0)->getContentSize();
    // Icon 7, for example, is in row 1, column 1, at x = 20 + one width and y = 635 - one height.
    // The last, 24, is in row 4, column 3, so the bottom row has one free place.
    for (int n = 1; n <= 24; ++n) {
        const float row = static_cast<float>((n - 1) / 5);
        const float column = static_cast<float>((n - 1) % 5);
        EXPECT_EQ(icon(n - 1)->getPosition(),
                  eng::Vec2(20 + column * bg.width, 635 - row * bg.height))
            << n;
    }
    auto* first = dynamic_cast<eng::MenuItemSprite*>(icon(0));
    ASSERT_NE(first, nullptr);
    // The picture's name carries the kind, which shows what the grid was filled with.
    EXPECT_EQ(first->getNormalImage()->getName(), "bicolor");
    EXPECT_EQ(first->getNormalImage()->getChildrenCount(), 1u);  // the icon on its background
    EXPECT_EQ(countLog("missing"), 0);
}

TEST_F(PenPickerTest, SliderRunsFromTwentyToAHundredAndPushesTheScaleOnOpening) {
    eng::extension::ControlSlider* slider = picker->getSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 20);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 100);
    EXPECT_FLOAT_EQ(slider->getValue(), 100);
    EXPECT_TRUE(scales.empty());                       // set at creation, before anyone listened
    EXPECT_EQ(countLog("sliderCall  100.000000"), 1);  // only the log line heard it

    // Opening pushes the value the slider shows.
    picker->show(screen, "chalk");
    driver->advance(TapGuard::kSeconds);
    // Exactly one report is expected. Comparing floats for equality works here because 100 * 0.01f
    // rounds to 1.0f.
    EXPECT_EQ(scales, std::vector<float>{1.0f});

    // Dragging the thumb reports on the way; it stops at either end.
    scales.clear();
    slideTo(50);
    ASSERT_FALSE(scales.empty());
    // The thumb is placed by touch, so the value may be off by up to one slider unit.
    EXPECT_NEAR(scales.back(), 0.5f, 0.01f);
    slideTo(-100);
    EXPECT_FLOAT_EQ(slider->getValue(), 20);
    EXPECT_FLOAT_EQ(scales.back(), 0.2f);
    slideTo(400);
    EXPECT_FLOAT_EQ(slider->getValue(), 100);
    slideTo(50);
    // Keeps the value as it was reported, which may be only close to 0.5, because the next opening
    // has to push this very number.
    const float atHalf = scales.back();
    EXPECT_EQ(picks.size(), 0u);

    // Closed with the close button: no pick, no sound, no further report; the picker is gone
    // and the slider keeps its place for the next opening, which pushes it again.
    scales.clear();
    // Drops the opening sound, so the empty list below speaks for the closing alone.
    audio->reset();
    // The button acts when the finger goes down, so the picker must be gone before the matching
    // up() is sent.
    down(shelltest::worldCentre(picker->getCloseButton()));
    EXPECT_FALSE(shown());
    up(shelltest::worldCentre(picker->getCloseButton()));
    EXPECT_TRUE(scales.empty());
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(touchesBelow, 0);
    picker->show(screen, "watercolour");
    driver->advance(TapGuard::kSeconds);
    EXPECT_EQ(scales, std::vector<float>{atHalf});
}

TEST_F(PenPickerTest, TappingAnIconReportsItClosesAndPlaysTwoSounds) {
    picker->show(screen, "bicolor");
    driver->advance(TapGuard::kSeconds);
    // Forgets the scale pushed on opening; the check below then proves that the pick itself pushes
    // none.
    scales.clear();
    tap(iconCentre(6));
    EXPECT_EQ(picks, (std::vector<std::pair<std::string, int>>{{"bicolor", 6}}));
    // The order counts: the opening sound, then the closing one, then the button's.
    EXPECT_EQ(effects(), (std::vector<std::string>{PenSelectLayer::kOpenSound, "ui/pop_close.mp3",
                                                   "ui/button_common.mp3"}));
    EXPECT_FALSE(shown());
    EXPECT_TRUE(scales.empty());
    EXPECT_EQ(touchesBelow, 0);

    const auto traced = eventsNamed("pen_chosen");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0]["kind"], "bicolor");
    // The trace uses the same index, counted from 0, as the callback, and the untouched slider
    // gives a scale of 1.
    EXPECT_EQ(traced[0]["index"], 6);
    EXPECT_FLOAT_EQ(traced[0]["scale"].get<float>(), 1.0f);
    // Colours from entry 6 of "bicolor" in the shipped pen table.
    const eng::ValueMap table =
        eng::FileUtils::getInstance()->getValueMapFromFile("write/PenInfo.plist");
    const PenChoice expected = PenSelectLayer::choosePen(table, "bicolor", 6, false);
    EXPECT_EQ(traced[0]["colours"]["pen"],
              nlohmann::ordered_json::array({expected.penColor.r, expected.penColor.g,
                                             expected.penColor.b, expected.penColor.a}));
    EXPECT_TRUE(traced[0]["colours"].contains("stroke"));
}

TEST_F(PenPickerTest, ADragScrollsTheIconsAndPicksNothing) {
    picker->show(screen, "highlighters");
    driver->advance(TapGuard::kSeconds);
    kids::KDGridView* grid = picker->getGridView();
    // The offset before the drags is the reference, so the check does not depend on where the grid
    // starts.
    const float top = grid->getAxisOffset();
    const eng::Vec2 start = iconCentre(2);
    // Ten units is about a tenth of a row, yet it must already count as a drag and not as a tap on
    // the icon under it.
    drag(start, start + eng::Vec2(0, 10), 2);
    frames(40);
    EXPECT_TRUE(picks.empty());
    EXPECT_TRUE(shown());

    // 150 units is about 1.6 rows, but the grid is expected to settle exactly one row on, not two.
    // The frames that follow give the snap time to end before the offset is read.
    drag(start, start + eng::Vec2(0, 150), 5);
    frames(60);
    EXPECT_TRUE(picks.empty());
    EXPECT_TRUE(shown());
    EXPECT_NEAR(grid->getAxisOffset(), top + 95, 1e-3);  // one whole row further on
    EXPECT_EQ(effects(), std::vector<std::string>{PenSelectLayer::kOpenSound}) << "opening only";
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(PenPickerTest, TouchesOutsideTheControlsDoNothing) {
    picker->show(screen, "magic_pen");
    driver->advance(TapGuard::kSeconds);
    // Converted from the panel's own coordinates, so the point stays on the panel wherever the
    // panel is placed.
    const eng::Vec2 panelCorner = picker->getPanel()->convertToWorldSpace(eng::Vec2(20, 20));
    const eng::Vec2 places[] = {
        eng::Vec2(5, 5),                                           // off the panel
        eng::Vec2(SCREEN_SIZE.width - 5, SCREEN_SIZE.height - 5),  // off the panel
        panelCorner,                                               // on the bare panel
    };
    for (const eng::Vec2& p : places) {
        tap(p);
        drag(p, p + eng::Vec2(40, 40), 3);
    }
    frames(30);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(picks.empty());
    EXPECT_EQ(effects(), std::vector<std::string>{PenSelectLayer::kOpenSound}) << "opening only";
    EXPECT_EQ(touchesBelow, 0);

    // Once closed, the screen beneath hears touches again.
    picker->layerClose();
    // The same point that was silent while the picker was shown now counts once. This also proves
    // that the listener works, so the zero above really means the picker held the touches back.
    tap(eng::Vec2(5, 5));
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(PenPickerTest, TheBackKeyFallsThroughToTheScreenBeneath) {
    // A screen under the picker that counts the back keys it is asked about.
    struct BackCounter : KDKeyboardDispatcherDelegate {
        bool onKeyReleased() override {
            ++count;
            return true;
        }
        int count = 0;
    } beneath;
    KDKeyboardDispatcher::getInstance()->addDelegate(&beneath);
    picker->show(screen, "chalk");
    driver->advance(TapGuard::kSeconds);
    driver->stepFrame();
    driver->pressBack();
    // The key reaches the delegate beneath once, and the picker neither consumes it nor closes on
    // it.
    EXPECT_EQ(beneath.count, 1);
    EXPECT_TRUE(shown());
    // The dispatcher was given the address of a local object, so it must be taken back before the
    // function ends. The checks above do not return on failure, so this line is still reached.
    KDKeyboardDispatcher::getInstance()->removeDelegate(&beneath);
}

TEST_F(PenPickerTest, ShowingAnotherKindReplacesTitleAndIconsInPlace) {
    picker->show(screen, "chalk");
    driver->advance(TapGuard::kSeconds);
    // Kept only to compare addresses; it is not used as a texture after the second show().
    eng::Texture2D* chalkTitle = picker->getTitle()->getTexture();
    const eng::Vec2 titleAt = picker->getTitle()->getPosition();
    // Shown again without closing in between: the same node has to be refilled, not a second
    // picker stacked on it.
    picker->show(screen, "magic_pen");
    driver->advance(TapGuard::kSeconds);
    int pickers = 0;
    for (eng::Node* child : screen->getChildren()) {
        pickers += dynamic_cast<PenSelectLayer*>(child) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(pickers, 1);
    EXPECT_NE(picker->getTitle()->getTexture(), chalkTitle);
    EXPECT_EQ(picker->getTitle()->getPosition(), titleAt);
    // Still 24 and not 48: the old icons are replaced, not added to.
    ASSERT_EQ(picker->getGridView()->getMenu()->getChildrenCount(), 24u);
    auto* first = dynamic_cast<eng::MenuItemSprite*>(icon(0));
    EXPECT_EQ(first->getNormalImage()->getName(), "magic_pen");
    tap(iconCentre(0));
    EXPECT_EQ(picks, (std::vector<std::pair<std::string, int>>{{"magic_pen", 0}}));
}

TEST_F(PenPickerTest, ClosingDuringASnapDoesNotLeaveTheGridLocked) {
    picker->show(screen, "watercolour");
    driver->advance(TapGuard::kSeconds);
    kids::KDGridView* grid = picker->getGridView();
    const eng::Vec2 start = iconCentre(7);
    drag(start, start + eng::Vec2(0, 90), 2);  // well past half a row: a snap of 0.5 s or so
    // The case under test needs an unfinished snap; without the lock here the rest would prove
    // nothing.
    ASSERT_TRUE(grid->isLocked());
    down(shelltest::worldCentre(picker->getCloseButton()));
    up(shelltest::worldCentre(picker->getCloseButton()));
    ASSERT_FALSE(shown());
    frames(60);

    picker->show(screen, "watercolour");

    driver->advance(TapGuard::kSeconds);
    EXPECT_FALSE(grid->isLocked());
    // Measured afresh, since the interrupted snap may have left the grid at another offset than
    // before.
    const float top = grid->getAxisOffset();
    drag(iconCentre(2), iconCentre(2) + eng::Vec2(0, 150), 5);
    frames(60);
    EXPECT_NEAR(grid->getAxisOffset(), top + 95, 1e-3);
    // Undoes the scroll of one row, so that icon 3, in the first row, can be tapped again.
    grid->getScrollView()->setContentOffset(eng::Vec2(0, top));
    tap(iconCentre(3));
    EXPECT_EQ(picks, (std::vector<std::pair<std::string, int>>{{"watercolour", 3}}));
}

TEST_F(PenPickerTest, APickSetsUpThePenCanvas) {
    // Wired as the design screen wires it: the pick through the pen table onto the canvas.
    WriteNode* canvas = WriteNode::create(eng::Size(200, 200));
    ASSERT_NE(canvas, nullptr);
    // Order 100 puts the canvas below the picker, which sits at 200.
    screen->addChild(canvas, 100);
    const eng::ValueMap table =
        eng::FileUtils::getInstance()->getValueMapFromFile("write/PenInfo.plist");
    // Replaces the fixture's recorder, so picks stays empty in this test. The lambda refers to
    // local variables while the picker outlives them, so it must not be called after the test body
    // ends.
    picker->m_selectCallback = [&](const std::string& kind, int index) {
        PenSelectLayer::choosePen(table, kind, index).applyTo(canvas);
    };

    picker->show(screen, "watercolour");

    driver->advance(TapGuard::kSeconds);
    tap(iconCentre(3));
    EXPECT_EQ(canvas->getPenType(), WriteNode::PenTypeNormal);
    EXPECT_EQ(canvas->getStrokeBrush(), nullptr);
    // A dot drawn now has the table's colour for icon 4.
    const PenChoice expected = PenSelectLayer::choosePen(table, "watercolour", 3, false);
    // Beginning and ending at one point leaves a dot. It is at the centre of the 200 x 200 canvas,
    // where reading the picture upside down would hardly matter.
    canvas->touchBegan(eng::Vec2(100, 100));
    canvas->touchEnded(eng::Vec2(100, 100));
    eng::Image* picture = canvas->getCanvas()->newImage(false);
    const uint32_t dot = picture->getPixel(100, 100);
    // newImage() hands its picture to the caller, who has to release it; the pixel has been copied
    // out by then.
    picture->release();
    // The pixel is packed with red in the top byte and alpha in the lowest: 0x0A141EFF would be
    // 10, 20, 30, 255.
    EXPECT_NEAR(static_cast<int>(dot >> 24), expected.penColor.r, 3);
    EXPECT_NEAR(static_cast<int>((dot >> 16) & 0xff), expected.penColor.g, 3);
    EXPECT_NEAR(static_cast<int>((dot >> 8) & 0xff), expected.penColor.b, 3);
    EXPECT_GT(static_cast<int>(dot & 0xff), 0);  // the soft brush leaves it half covered

    picker->show(screen, "bicolor");

    driver->advance(TapGuard::kSeconds);
    tap(iconCentre(0));
    EXPECT_EQ(canvas->getPenType(), WriteNode::PenTypeBicolor);
    EXPECT_NE(canvas->getStrokeBrush(), nullptr);

    // The magic pen stamps the very picture of the picked icon.
    picker->show(screen, "magic_pen");
    driver->advance(TapGuard::kSeconds);
    tap(iconCentre(4));
    EXPECT_EQ(canvas->getPenType(), WriteNode::PenTypeMagic);
    ASSERT_NE(canvas->getBrush(), nullptr);
    // The texture cache returns the same object for the same file, so equal pointers mean the same
    // picture. Index 4 belongs to file 5.
    EXPECT_EQ(canvas->getBrush()->getTexture(),
              eng::TextureCache::getInstance()->addImage(PenSelectLayer::iconFile("magic_pen", 5)));
    EXPECT_EQ(countLog("PenSelectLayer::choosePen"), 0);
}

// Stands in for the pen canvas: records what a pen choice sets, in order.
struct FakeCanvas {
    // Types 2, 3 and 4 also turn up in the cases below. They have no name here but fit the enum's
    // range and are recorded as numbers.
    enum PenType { PenTypeNone = 0, PenTypeNormal = 1, PenTypeMagic = 6 };
    void setPenType(PenType type, const std::string& brush, const std::string& stroke) {
        calls.push_back("type " + std::to_string(type) + " '" + brush + "' '" + stroke + "'");
    }
    void setPenColor(const eng::Color4B& c) { calls.push_back("pen " + text(c)); }
    void setPenStrokeColor(const eng::Color4B& c) { calls.push_back("stroke " + text(c)); }
    // The channels are bytes; std::to_string promotes them to int, so 10 becomes "10" and not a
    // character.
    static std::string text(const eng::Color4B& c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
               std::to_string(c.a);
    }
    std::vector<std::string> calls;
};

TEST_F(PenPickerTest, APickBecomesAPenEvenFromAFaultyTable) {
    // The faults are spread so that each shows one fallback, beside forms that must be accepted:
    // braces and spaces round a colour are fine, while 300 is refused as malformed and not wrapped
    // into a byte.
    eng::ValueMap table = eng::FileUtils::getInstance()->getValueMapFromString(
        R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>chalk</key><array>
    <dict><key>pen</key><string>10,20,30,255</string><key>stroke</key><string>1,2,3,4</string></dict>
    <dict><key>pen</key><string>{40, 50, 60, 200}</string><key>stroke</key><string>oops</string></dict>
  </array>
  <key>bicolor</key><array>
    <dict><key>pen</key><string>red,green</string><key>stroke</key><string>7,8,9,255</string></dict>
    <string>not a dictionary</string>
  </array>
  <key>highlighters</key><array>
    <dict><key>pen</key><string>300,0,0,255</string></dict>
  </array>
  <key>watercolour</key><string>not a list</string>
</dict></plist>)",
        "test pen table");
    struct Case {
        const char* kind;
        int index;
        std::vector<std::string> calls;
        const char* logged;  // the complaint, or "" for none
    };
    // A colour that cannot be read becomes opaque black and the rest of the choice still applies.
    // Chalk and watercolour set no stroke colour, though a bad chalk stroke is still reported. An
    // unknown kind sets no type at all, only black. The magic pen needs no table entry: it takes a
    // picture, and an index out of range, such as 40, falls back to picture 1.
    const Case cases[] = {
        {"chalk", 0, {"type 4 '' ''", "pen 10,20,30,255"}, ""},
        {"chalk", 1, {"type 4 '' ''", "pen 40,50,60,200"}, "malformed stroke colour \"oops\""},
        {"chalk", 2, {"type 4 '' ''", "pen 0,0,0,255"}, "has 2 entries for \"chalk\""},
        {"chalk", -1, {"type 4 '' ''", "pen 0,0,0,255"}, "none for index -1"},
        {"bicolor",
         0,
         {"type 3 '' ''", "stroke 7,8,9,255", "pen 0,0,0,255"},
         "malformed pen colour \"red,green\""},
        {"bicolor", 1, {"type 3 '' ''", "stroke 0,0,0,255", "pen 0,0,0,255"}, "no dictionary"},
        {"highlighters",
         0,
         {"type 2 '' ''", "stroke 0,0,0,255", "pen 0,0,0,255"},
         "malformed pen colour \"300,0,0,255\""},
        {"watercolour", 0, {"type 1 '' ''", "pen 0,0,0,255"}, "no kind \"watercolour\""},
        {"crayon", 3, {"pen 0,0,0,255"}, "no kind \"crayon\""},
        {"magic_pen", 0, {"type 6 'write/magic_pen/icon_magic_pen_1.png' ''"}, ""},
        {"magic_pen", 23, {"type 6 'write/magic_pen/icon_magic_pen_24.png' ''"}, ""},
        {"magic_pen", 40, {"type 6 'write/magic_pen/icon_magic_pen_1.png' ''"}, "no magic pen 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.index));
        // Log lines and the fake canvas start empty for each case, so one case's complaint cannot
        // satisfy the next.
        logLines.clear();
        FakeCanvas canvas;
        PenSelectLayer::choosePen(table, c.kind, c.index).applyTo(&canvas);
        EXPECT_EQ(canvas.calls, c.calls);
        if (*c.logged != '\0') {
            EXPECT_EQ(countLog(c.logged), 1);
        } else {
            // For a case without a complaint, no line naming choosePen may appear, whatever its
            // wording.
            EXPECT_EQ(countLog("PenSelectLayer::choosePen"), 0);
        }
    }

    // The shipped table: every kind has its 24 well-formed entries.
    const eng::ValueMap shipped =
        eng::FileUtils::getInstance()->getValueMapFromFile("write/PenInfo.plist");
    logLines.clear();
    // The magic pen is left out because it sets a picture and no colours.
    for (const char* kind : {"chalk", "bicolor", "watercolour", "highlighters"}) {
        for (int i = 0; i < 24; ++i) {
            const PenChoice choice = PenSelectLayer::choosePen(shipped, kind, i);
            EXPECT_GT(choice.penColor.a, 0) << kind << " " << i;
        }
    }
    EXPECT_EQ(countLog("PenSelectLayer::choosePen"), 0);
    // 4 kinds times 24 entries give 96 lines of each sort: every choice logs both colours, even
    // for chalk, whose stroke colour is not passed on to the canvas.
    EXPECT_EQ(countLog("pencolor("), 96);
    EXPECT_EQ(countLog("strokeColor("), 96);
}

}  // namespace
}  // namespace pickertest
