// The design screen through touches: frames, the leave confirmation, drawing, and the saved
// picture in the album folder, also when it cannot be written.
#include <fstream>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/sprites/PositionTipNode.h"
#include "Classes/Depends/util/KDUtil.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/draw/WriteTouchNode.h"
#include "Classes/Depends/extend/TapGuard.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/DressLayer.h"
#include "Classes/layers/SelectLayer.h"
#include "Classes/views/PenSelectLayer.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Render.h"
#include "engine/ui/extension/ControlSlider.h"
#include "engine/ui/UI.h"
#include "tests/game/dress/DressFixture.h"

namespace dresstest {
namespace {

// Where the black test stroke goes (fractions of the screen): over plain bright background,
// away from the frame, the photo and the buttons.
const float kStrokeY = 0.05f;
// With kStrokeTo this makes the line run over 12% of the width, centred at 0.64. The pen button
// test draws at the same spot, so moving the line does not move that test.
const float kStrokeFrom = 0.58f;
const float kStrokeTo = 0.70f;

// Maps t from 0 to 1 linearly onto the test line, so t = 0.5 gives x = 0.64 of the width. The
// checks probe t from 0.2 to 0.8, which keeps them clear of the stroke's ends.
eng::Vec2 strokePoint(float t) {
    return eng::Vec2(SCREEN_SIZE.width * (kStrokeFrom + (kStrokeTo - kStrokeFrom) * t),
                     SCREEN_SIZE.height * kStrokeY);
}

// Brightest channel of the pixel under a world point of a picture of the whole screen.
int brightness(const eng::Image& image, const eng::Vec2& world) {
    // Taking the largest of red, green and blue makes a low result mean black: a saturated red or
    // blue has one small channel too, but would still score high here.
    const eng::Vec2 p = toPicture(world, image);
    const Pixel px = pixelAt(image, static_cast<int>(p.x), static_cast<int>(p.y));
    return std::max({px.r, px.g, px.b});
}

// Brightness as the eye (and a JPEG, which keeps it at full resolution) sees it.
int luma(const Pixel& p) {
    return (299 * p.r + 587 * p.g + 114 * p.b) / 1000;
}

// Pixels one edge of a horizontal stroke takes between paint and clear, in column x of `image`
// between rows y0 and y1 (background at both ends, the stroke between): those more than a
// tenth and less than nine tenths of the way from the stroke's core to the background on their
// side, averaged over the two edges. A crisp edge has one or two, wherever it falls between
// pixels; a stroke drawn a pixel per unit and magnified twice has four.
double edgeWidth(const eng::Image& image, int x, int y0, int y1) {
    std::vector<int> column;
    for (int y = y0; y <= y1; ++y) {
        column.push_back(luma(pixelAt(image, x, y)));
    }
    if (column.size() < 8) {
        ADD_FAILURE() << "no room round the stroke";
        return 0;
    }
    const auto core = std::min_element(column.begin(), column.end());
    auto between = [&](auto from, auto to, int clear) {
        return std::count_if(from, to, [&](int v) {
            const double level = double(v - *core) / std::max(1, clear - *core);
            return level > 0.1 && level < 0.9;
        });
    };
    const int top = *std::max_element(column.begin(), column.begin() + 3);
    const int bottom = *std::max_element(column.end() - 3, column.end());
    return (between(column.begin(), core, top) + between(core, column.end(), bottom)) / 2.0;
}

// The tests compare texture pointers rather than pixels, so they rely on the cache handing back
// the object the screen already uses for that file.
eng::Texture2D* texture(const std::string& file) {
    return eng::TextureCache::getInstance()->addImage(file);
}

// Adds the design screen and its drawing helpers to the shared fixture. A test calls openAt first,
// since the other helpers go through `design` or the driver that launch creates.
class DesignLayerTest : public DressTest {
protected:
    void openAt(float w, float h) {
        launch(w, h);
        design = openDesign(MODEL_DOG2);
        ASSERT_NE(design, nullptr);
    }
    // Suits presses whose result is still there after 0.6 seconds. The save button is tapped with
    // tapWidget instead, so that its result is checked at once.
    void press(const std::string& button) {
        tapWidget(design->getUIRoot(), button);
        driver->advance(0.6f);  // past the button's short disable
    }
    // The black pen's stroke along the test line; the line was bright before.
    void blackStroke() {
        // grab hands over a picture that the caller must release.
        eng::Image* before = grab();
        ASSERT_NE(before, nullptr);
        // The line must be brighter than 150 beforehand, so that a later reading below 70 can only
        // come from the stroke and not from dark artwork underneath.
        for (float t = 0.2f; t <= 0.8f; t += 0.2f) {
            EXPECT_GT(brightness(*before, strokePoint(t)), 150) << "not a plain spot at " << t;
        }
        before->release();
        // This button gives the plain black pen at once, without opening the pen picker, so the
        // drag can follow directly.
        press("Button_52");
        driver->drag(strokePoint(0), strokePoint(1), 20);
        driver->stepFrames(2);
    }
    // Whether the screen shows the black stroke.
    void expectStrokeOnScreen() {
        eng::Image* shot = grab();
        ASSERT_NE(shot, nullptr);
        for (float t = 0.2f; t <= 0.8f; t += 0.2f) {
            EXPECT_LT(brightness(*shot, strokePoint(t)), 70) << "no stroke at " << t;
        }
        shot->release();
    }
    // A stroke with the finger from `from` to `to` (fractions of the screen).
    void stroke(eng::Vec2 from, eng::Vec2 to) {
        // The fractions count upwards from the bottom edge, as world coordinates do, so y = 0.05
        // is near the bottom of the screen.
        const eng::Vec2 a(SCREEN_SIZE.width * from.x, SCREEN_SIZE.height * from.y);
        const eng::Vec2 b(SCREEN_SIZE.width * to.x, SCREEN_SIZE.height * to.y);
        driver->drag(a, b, 20);
        driver->stepFrames(2);
    }
    // Gives null both when no child has this name and when the child is another type, so tests use
    // it to prove that a dialog is absent as well as present.
    kids::KDDialog* dialogNamed(const std::string& name) {
        return dynamic_cast<kids::KDDialog*>(design->getChildByName(name));
    }
    // The one picture in the album folder, decoded; fails the test otherwise.
    eng::RefPtr<eng::Image> savedPicture() {
        // A function that returns a value cannot use ASSERT, hence the EXPECT followed by an early
        // null return. Callers have to check for null before reading the picture.
        std::vector<fs::path> files = albumFiles();
        EXPECT_EQ(files.size(), 1u);
        if (files.size() != 1u) {
            return nullptr;
        }
        EXPECT_EQ(files[0].extension(), ".jpg");
        auto* image = new eng::Image();
        // The RefPtr takes its own reference before the one from `new` is released. In the
        // opposite order the count would reach zero and the picture would be gone.
        eng::RefPtr<eng::Image> keep(image);
        image->release();
        EXPECT_TRUE(image->initWithFile(files[0].string()));
        return keep;
    }

    // Set by openAt and not owned here; it points at the layer in the running scene.
    DesignLayer* design = nullptr;
};

TEST_F(DesignLayerTest, FramesCycleOneTwoThreeOneAndResetGoesBackToOne) {
    openAt(1136, 640);
    ASSERT_NE(design->getFrame(), nullptr);
    EXPECT_EQ(design->getFrame()->getTexture(), texture("content/share/1.png"));
    EXPECT_EQ(design->getFrame()->getLocalZOrder(), 100);
    for (int expected : {2, 3, 1, 2}) {
        audio->reset();
        press("design_btn_photoframe");
        EXPECT_EQ(design->getFrameNumber(), expected);
        EXPECT_EQ(design->getFrame()->getTexture(),
                  texture("content/share/" + std::to_string(expected) + ".png"));
        EXPECT_EQ(effects(), std::vector<std::string>{"ui/button_common.mp3"});
    }
    const eng::Vec2 place = design->getFrame()->getPosition();
    audio->reset();
    press("design_btn_reset");
    EXPECT_EQ(design->getFrameNumber(), 1);
    EXPECT_EQ(design->getFrame()->getTexture(), texture("content/share/1.png"));
    EXPECT_EQ(design->getFrame()->getPosition(), place);
    EXPECT_TRUE(effects().empty()) << "the reset makes no sound";
    press("design_btn_photoframe");
    EXPECT_EQ(design->getFrameNumber(), 2);

    std::vector<Event> shown = eventsNamed("frame_shown");
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[4].fields["picture_frame"], 1);
    EXPECT_EQ(shown[5].fields["picture_frame"], 2);
}

// Walks the leave question twice, once opened by the screen's button and refused, once opened by
// the device's back key and accepted.
TEST_F(DesignLayerTest, BackAsksFirstCancelKeepsTheDrawingYesGoesToThePetSelection) {
    openAt(1136, 640);
    blackStroke();
    audio->reset();

    press("public_btn_back");
    // The click, then the question read out.
    EXPECT_EQ(effects(),
              (std::vector<std::string>{"ui/button_previous.mp3", "voice/dialog_back.ogg"}));
    kids::KDDialog* dialog = dialogNamed("back");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), std::string("Are you sure you want to choose another "
                                                "character? Your current progress will be lost. "));
    EXPECT_EQ(dialog->getLocalZOrder(), 400);
    // The back key pressed while the question is open must not stack a second one on top.
    driver->pressBack();
    EXPECT_EQ(all<kids::KDDialog>(design).size(), 1u);

    answer(dialog, "popup_btn_no");
    EXPECT_EQ(dialogNamed("back"), nullptr);
    // Comparing the pointer proves that this is the same screen, not a fresh one of the same type.
    EXPECT_EQ(screen<DesignLayer>(), design);
    expectStrokeOnScreen();

    // The first dialog is gone after its answer, so a new one is opened and looked up by name
    // again instead of reusing the old pointer.
    driver->pressBack();
    driver->advance(0.4f);
    // Drops the sounds of opening the question, so front() below is the first sound made by the
    // answer.
    audio->reset();
    answer(dialogNamed("back"), "popup_btn_yes");
    driver->stepFrames(2);
    EXPECT_NE(screen<SelectLayer>(), nullptr);
    EXPECT_EQ(effects().front(), "ui/button_previous.mp3");
}

// The album service calls back before it returns, so presses during a save can only come
// from inside it: the observer the service tells just before `done` presses every button.
TEST_F(DesignLayerTest, ButtonsAreIgnoredWhileASaveRuns) {
    openAt(1136, 640);
    int pressesTried = 0;
    const int observer =
        DeviceServices::getInstance()->addSaveObserver([&](const std::string&, bool) {
            EXPECT_FALSE(design->canClick());
            for (const char* name : {"design_btn_photoframe", "design_btn_reset", "public_btn_back",
                                     "Button_51", "Button_56", "design_btn_save"}) {
                auto* button = dynamic_cast<eng::ui::Button*>(design->getUIChildByName(name));
                ASSERT_NE(button, nullptr) << name;
                const bool enabled = button->isEnabled();
                design->onUIButtonClicked(button, eng::ui::Widget::TouchEventType::ENDED);
                EXPECT_EQ(button->isEnabled(), enabled) << name << " not even disabled";
                ++pressesTried;
            }
            EXPECT_EQ(design->getFrameNumber(), 1);
            EXPECT_EQ(dialogNamed("back"), nullptr);
            EXPECT_EQ(design->getPenSelectLayer()->getParent(), nullptr);
        });
    tapWidget(design->getUIRoot(), "design_btn_save");
    DeviceServices::getInstance()->removeSaveObserver(observer);
    EXPECT_EQ(pressesTried, 6);
    EXPECT_EQ(albumFiles().size(), 1u) << "one save, not two";
    EXPECT_TRUE(design->canClick());
    kids::KDDialog* dialog = dialogNamed("saveImage");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getMessage(), DesignLayer::savedMessage(albumFiles()[0].string()));
    EXPECT_EQ(dialog->getLocalZOrder(), 9909);

    // "OK" closes the message and the screen is as it was.
    driver->advance(0.4f);
    answer(dialog, "popup_btn_yes");
    EXPECT_EQ(screen<DesignLayer>(), design);
    press("design_btn_photoframe");
    EXPECT_EQ(design->getFrameNumber(), 2);
}

// The canvas's own picture (finished strokes), its alpha under a world point.
int canvasAlphaAt(WriteTouchNode* canvas, const eng::Vec2& world) {
    eng::Image* picture = canvas->getCanvas()->newImage(true);
    const eng::Vec2 p = toPicture(world, *picture);
    const int a = pixelAt(*picture, static_cast<int>(p.x), static_cast<int>(p.y)).a;
    picture->release();
    return a;
}

// Opaque pictures leave out what lies under them (the background under the turned photo in its
// window, the screen under the picker's panel): every stage the design screen shows comes out as
// with every call drawn in full.
TEST_F(DesignLayerTest, EveryStageEqualsTheFrameWithEveryCallDrawnInFull) {
    openAt(1920, 1080);  // the double-size art, resampled, and the photo made at that size
    blackStroke();
    eng::CairoRenderer hiding, full;
    full.setHideCovered(false);
    const auto compare = [&](const std::string& stage) {
        for (eng::CairoRenderer* r : {&hiding, &full}) {
            r->setFrameFromView();
            r->setPartialRedraw(false);
        }
        // The second frame of each draws from the pictures kept for their placements.
        for (int i = 0; i < 2; ++i) {
            eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
            hiding.renderScene(scene);
            full.renderScene(scene);
        }
        const int count = hiding.getFrameWidth() * hiding.getFrameHeight();
        const uint32_t* a = pixman_image_get_data(hiding.getFrameTexture()->getPixmanImage());
        const uint32_t* b = pixman_image_get_data(full.getFrameTexture()->getPixmanImage());
        int differing = 0;
        for (int i = 0; i < count; ++i) {
            differing += a[i] != b[i];
        }
        EXPECT_EQ(differing, 0) << stage;
    };
    compare("design");
    press("design_btn_scrawl");
    ASSERT_NE(design->getPenSelectLayer()->getParent(), nullptr);
    compare("pen picker");
    driver->pressBack();
    driver->advance(1.f);
    press("public_btn_back");
    ASSERT_NE(dialogNamed("back"), nullptr);
    compare("leave dialog");
}

TEST_F(DesignLayerTest, TheFirstPenIsInHandShownAsChosenAndTheHintPulsesUntilTheFirstStroke) {
    openAt(1136, 640);
    WriteTouchNode* canvas = design->getWriteNode();
    eng::Node* first = design->getUIChildByName(DesignLayer::kFirstPenButton);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(design->getChosenPen(), DesignLayer::kFirstPenButton);
    auto ringOn = [&](const std::string& button) {
        eng::Node* node = design->getUIChildByName(button);
        for (eng::Sprite* s : all<eng::Sprite>(node)) {
            if (s->getTexture() == texture(DesignLayer::kChosenPenPicture) && s->isVisible()) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(ringOn(DesignLayer::kFirstPenButton));
    EXPECT_FALSE(ringOn("Button_52"));
    // The hint pulses on the pens.
    eng::Node* hint = design->getPenHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_LT(worldCentre(hint).distance(worldCentre(first)), 20.f);
    auto* pulse = dynamic_cast<kids::PositionTipNode*>(hint);
    ASSERT_NE(pulse, nullptr);
    const float before = pulse->getCircle()->getScale();
    driver->advance(0.3f);
    EXPECT_NE(pulse->getCircle()->getScale(), before) << "the hint does not pulse";

    // The very first stroke draws, with the first chalk colour, and the hint goes.
    const eng::Vec2 spot(SCREEN_SIZE.width * 0.64f, SCREEN_SIZE.height * 0.05f);
    driver->drag(spot - eng::Vec2(40, 0), spot + eng::Vec2(40, 0), 10);
    driver->stepFrames(2);
    EXPECT_GT(canvasAlphaAt(canvas, spot), 0) << "the first stroke left nothing";
    EXPECT_EQ(canvas->getPenType(), WriteNode::PenTypeChalk);
    const eng::ValueMap table =
        eng::FileUtils::getInstance()->getValueMapFromFile("write/PenInfo.plist");
    const eng::Color4B chalk = kids::KDUtil::changeStringToColor4B(
        table.at("chalk").asValueVector().at(0).asValueMap().at("pen").asString());
    EXPECT_EQ(canvas->getBrush()->getColor(), eng::Color3B(chalk.r, chalk.g, chalk.b));
    EXPECT_EQ(design->getPenHint(), nullptr);
    EXPECT_EQ(design->getChildByName(DesignLayer::kPenHintName), nullptr);
    EXPECT_TRUE(all<kids::PositionTipNode>(design).empty());

    // The ring follows the pen in hand: the plain pen, then a picker's pen.
    press("Button_52");
    EXPECT_TRUE(ringOn("Button_52"));
    EXPECT_FALSE(ringOn(DesignLayer::kFirstPenButton));
    pickPen(design, "Button_55", 2);
    driver->advance(0.6f);
    EXPECT_EQ(design->getChosenPen(), "Button_55");
    EXPECT_TRUE(ringOn("Button_55"));
    EXPECT_FALSE(ringOn("Button_52"));
}

TEST_F(DesignLayerTest, ThePencilButtonOpensThePickerOfThePenInHandWithASound) {
    openAt(1136, 640);
    PenSelectLayer* picker = design->getPenSelectLayer();
    ASSERT_NE(picker, nullptr);
    const struct {
        const char* penButton;  // chosen first ("" keeps the first pen)
        const char* title;      // what the pencil's picker shows
    } cases[] = {
        {"", "write/chalk.png"},
        {"Button_52", "write/watercolour.png"},  // the plain pen has no picker of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        if (*c.penButton != '\0') {
            press(c.penButton);
        }
        audio->reset();
        press("design_btn_scrawl");
        ASSERT_NE(picker->getParent(), nullptr) << "no picker";
        EXPECT_EQ(picker->getParent(), design);
        EXPECT_EQ(picker->getTitle()->getTexture(), texture(c.title));
        ASSERT_FALSE(effects().empty());
        EXPECT_EQ(effects().front(), "ui/button_common.mp3");
        driver->advance(TapGuard::kSeconds);
        driver->tap(worldCentre(picker->getCloseButton()));
        driver->advance(0.6f);
        ASSERT_EQ(picker->getParent(), nullptr);
    }
    // A colour picked there is the pen in hand, shown on its own pen button.
    pickPen(design, "design_btn_scrawl", 4);
    driver->advance(0.6f);
    EXPECT_EQ(picker->getParent(), nullptr);
    EXPECT_EQ(design->getWriteNode()->getPenType(), WriteNode::PenTypeNormal);
    EXPECT_EQ(design->getChosenPen(), "Button_54");
}

TEST_F(DesignLayerTest, EveryPenButtonGivesItsPenWithTheTablesColours) {
    openAt(1136, 640);
    WriteTouchNode* canvas = design->getWriteNode();
    ASSERT_NE(canvas, nullptr);
    const eng::Vec2 spot(SCREEN_SIZE.width * 0.64f, SCREEN_SIZE.height * 0.05f);
    auto canvasAlphaAt = [&](const eng::Vec2& world) {
        return dresstest::canvasAlphaAt(canvas, world);
    };
    const eng::ValueMap table =
        eng::FileUtils::getInstance()->getValueMapFromFile("write/PenInfo.plist");
    auto colour = [&](const std::string& kind, int index, const char* key) {
        const eng::ValueVector& entries = table.at(kind).asValueVector();
        const eng::ValueMap& entry = entries.at(static_cast<size_t>(index)).asValueMap();
        return kids::KDUtil::changeStringToColor4B(entry.at(key).asString());
    };
    const struct {
        const char* button;
        const char* kind;
        int index;
        WriteNode::PenType type;
        const char* brush;
        bool outline;
    } cases[] = {
        {"Button_56", "magic_pen", 0, WriteNode::PenTypeMagic,
         "write/magic_pen/icon_magic_pen_1.png", false},
        {"Button_51", "chalk", 23, WriteNode::PenTypeChalk, "pen/pen_brush_2.png", false},
        {"Button_53", "bicolor", 6, WriteNode::PenTypeBicolor, "pen/pen_brush_1.png", true},
        {"Button_54", "watercolour", 3, WriteNode::PenTypeNormal, "pen/pen_brush_1.png", false},
        {"Button_55", "highlighters", 0, WriteNode::PenTypeHighlighter, "pen/pen_brush_1.png",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        pickPen(design, c.button, c.index);
        driver->advance(0.6f);
        EXPECT_EQ(design->getPenSelectLayer()->getParent(), nullptr) << "a pick closes it";
        EXPECT_EQ(canvas->getPenType(), c.type);
        ASSERT_NE(canvas->getBrush(), nullptr);
        EXPECT_EQ(canvas->getBrush()->getTexture(), texture(c.brush));
        EXPECT_EQ(canvas->getStrokeBrush() != nullptr, c.outline);
        driver->tap(spot);  // a touch-down gives the brushes their colours
        if (c.type != WriteNode::PenTypeMagic) {
            const eng::Color4B pen = colour(c.kind, c.index, "pen");
            EXPECT_EQ(canvas->getBrush()->getColor(), eng::Color3B(pen.r, pen.g, pen.b));
            EXPECT_EQ(canvas->getBrush()->getOpacity(), pen.a);
        }
        if (c.outline) {
            const eng::Color4B stroke = colour(c.kind, c.index, "stroke");
            EXPECT_EQ(canvas->getStrokeBrush()->getColor(),
                      eng::Color3B(stroke.r, stroke.g, stroke.b));
        }
        EXPECT_GT(canvasAlphaAt(spot), 0) << "the tap left a stamp";
        EXPECT_NEAR(canvas->getBrush()->getScale(), 1.0f, 1e-4f) << "the slider starts at 100";
        press("design_btn_reset");
        EXPECT_EQ(canvasAlphaAt(spot), 0);
        EXPECT_EQ(canvas->getPenType(), c.type) << "the reset keeps the pen";
    }

    // The plain pen draws black at full size whatever the slider says; opening the picker
    // again (even only to close it) brings the slider's size back.
    design->getPenSelectLayer()->getSlider()->setValue(50);
    press("Button_52");
    driver->tap(spot);
    EXPECT_EQ(canvas->getPenType(), WriteNode::PenTypeNormal);
    EXPECT_EQ(canvas->getBrush()->getColor(), eng::Color3B(0, 0, 0));
    EXPECT_NEAR(canvas->getBrush()->getScale(), 1.0f, 1e-4f);
    press("Button_51");
    driver->tap(worldCentre(design->getPenSelectLayer()->getCloseButton()));
    driver->advance(0.6f);
    ASSERT_EQ(design->getPenSelectLayer()->getParent(), nullptr);
    driver->tap(spot);
    EXPECT_EQ(canvas->getPenType(), WriteNode::PenTypeNormal) << "closing picks nothing";
    EXPECT_NEAR(canvas->getBrush()->getScale(), 0.5f, 1e-4f);
}

// The dress-up camera and the save button here lie on one spot: a double tap on the camera,
// however quick or slow the second tap, must not save an undrawn picture.
TEST_F(DesignLayerTest, ADoubleTapOnTheCameraNeverSaves) {
    launch(1136, 640);
    eng::Vec2 camera;
    for (float gap : {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f}) {
        SCOPED_TRACE(gap);
        DressLayer* dress = openDress(MODEL_DOG2);
        ASSERT_NE(dress, nullptr);
        camera = worldCentre(dress->getUIChildByName("public_btn_photo"));
        driver->tap(camera);
        driver->advance(gap);
        driver->tap(camera);
        driver->advance(0.6f);
        DesignLayer* opened = screen<DesignLayer>();
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(albumFiles().empty());
        EXPECT_TRUE(eventsNamed("picture_saved").empty());
        EXPECT_TRUE(all<kids::KDDialog>(opened).empty());
    }
    // A touch that began while the screen was new does not count when it lifts later.
    openDress(MODEL_DOG2);
    driver->tap(camera);
    driver->advance(0.3f);
    driver->touchDown(camera);
    driver->advance(0.6f);
    driver->touchUp(camera);
    driver->advance(0.1f);
    EXPECT_TRUE(albumFiles().empty());
    // Once the moment has passed the same spot saves: it is the save button.
    driver->tap(camera);
    EXPECT_EQ(albumFiles().size(), 1u);
    EXPECT_EQ(eventsNamed("picture_saved").size(), 1u);

    // A finger still down when a screen opens holds its buttons until it has lifted.
    const eng::Vec2 aside(SCREEN_SIZE.width * 0.3f, SCREEN_SIZE.height * 0.5f);
    driver->touchDown(aside, 1);
    DressLayer* held = openDress(MODEL_DOG2);
    driver->advance(0.5f);
    driver->tap(camera);
    driver->stepFrames(2);
    EXPECT_EQ(screen<DressLayer>(), held) << "a button took a tap while the finger was down";
    driver->touchUp(aside, 1);
    driver->stepFrames(2);
    driver->tap(camera);
    driver->stepFrames(2);
    EXPECT_NE(screen<DesignLayer>(), nullptr);
}

// The canvas holds the screen's own pixels, so a stroke's edge stays about a screen pixel wide
// on big screens instead of being a small picture magnified.
TEST_F(DesignLayerTest, StrokesAreAsSharpAsTheScreenAtEveryFrameSize) {
    const eng::Size frames[] = {{1136, 640}, {1920, 1080}, {2048, 1536}, {2400, 1100}, {800, 1280}};
    for (const eng::Size& f : frames) {
        SCOPED_TRACE(testing::Message() << f.width << " x " << f.height);
        openAt(f.width, f.height);
        eng::Texture2D* canvas = design->getWriteNode()->getCanvas()->getTexture();
        EXPECT_EQ(canvas->getPixelsWide(), static_cast<int>(f.width));
        EXPECT_EQ(canvas->getPixelsHigh(), static_cast<int>(f.height));
        blackStroke();
        eng::RefPtr<eng::Image> shot(grab());
        shot->release();
        const float perUnit = f.width / SCREEN_SIZE.width;
        double edge = 0;
        int columns = 0;
        for (float t = 0.3f; t <= 0.71f; t += 0.1f) {
            const eng::Vec2 centre = toPicture(strokePoint(t), *shot);
            const int reach = static_cast<int>(25 * perUnit);
            edge += edgeWidth(*shot, static_cast<int>(centre.x), static_cast<int>(centre.y) - reach,
                              static_cast<int>(centre.y) + reach);
            ++columns;
        }
        EXPECT_LE(edge / columns, 2.0);
    }
}

// The saved picture is drawn from the canvas's own pixels: at 2048 x 1536 a stroke keeps its
// crisp edge in the decoded JPEG.
TEST_F(DesignLayerTest, TheSavedPictureCarriesTheStrokeAtFullDensity) {
    const int W = 2048, H = 1536;
    openAt(W, H);
    const eng::Rect region = design->getPictureRegion(static_cast<float>(W) / H);
    const float perUnit = static_cast<float>(W) / region.size.width;
    auto picture = [&](const eng::Vec2& p) {
        return eng::Vec2((p.x - region.origin.x) * perUnit, H - (p.y - region.origin.y) * perUnit);
    };
    // A plain stretch of the picture 80 units long and 50 high, on the screen left of the pens
    // and away from the back button, to draw the stroke across.
    eng::RefPtr<eng::Image> plain(design->renderPicture());
    ASSERT_NE(plain.get(), nullptr);
    plain->release();
    auto isPlain = [&](const eng::Vec2& from) {
        const eng::Vec2 a = picture(from + eng::Vec2(0, 25)),
                        b = picture(from + eng::Vec2(80, -25));
        int lo = 255, hi = 0;
        for (int y = static_cast<int>(a.y); y <= static_cast<int>(b.y); y += 3) {
            for (int x = static_cast<int>(a.x); x <= static_cast<int>(b.x); x += 3) {
                const int v = luma(pixelAt(*plain, x, y));
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        return hi - lo <= 8 && lo > 120;
    };
    eng::Vec2 from(-1, -1);
    for (float y = SCREEN_SIZE.height * 0.15f; y < SCREEN_SIZE.height * 0.85f && from.x < 0;
         y += 10) {
        for (float x = SCREEN_SIZE.width * 0.15f; x < SCREEN_SIZE.width * 0.6f; x += 10) {
            if (isPlain(eng::Vec2(x, y))) {
                from = eng::Vec2(x, y);
                break;
            }
        }
    }
    ASSERT_GE(from.x, 0) << "no plain place in the picture";
    press("Button_52");
    driver->drag(from, from + eng::Vec2(80, 0), 20);
    driver->stepFrames(2);

    tapWidget(design->getUIRoot(), "design_btn_save");
    eng::RefPtr<eng::Image> saved = savedPicture();
    ASSERT_NE(saved.get(), nullptr);
    const int reach = static_cast<int>(25 * perUnit);
    double edge = 0;
    for (int i = 3; i <= 7; ++i) {
        const eng::Vec2 p = picture(from + eng::Vec2(8.f * i, 0));
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        EXPECT_LT(luma(pixelAt(*saved, x, y)), 40) << "no stroke at " << i;
        edge += edgeWidth(*saved, x, y - reach, y + reach);
    }
    EXPECT_LE(edge / 5, 2.0);
}

// A resize keeps the drawing where it lies on the framed photo, on the screen and in the saved
// picture, at the new screen's density; a stroke under way goes on across it.
TEST_F(DesignLayerTest, ADrawingSurvivesResizes) {
    openAt(1136, 640);
    // Where the black line lies, as a share of the frame's box.
    auto onFrame = [&](float u) {
        const eng::Rect f = design->getFrameBox();
        return eng::Vec2(f.getMinX() + f.size.width * u, f.getMidY());
    };
    press("Button_52");
    driver->drag(onFrame(0.35f), onFrame(0.5f), 20);
    driver->stepFrames(2);
    // The rest of the line is drawn by a finger that stays down across the first resize.
    driver->touchDown(onFrame(0.5f));
    driver->stepFrame();
    driver->touchMove(onFrame(0.55f));
    driver->stepFrame();
    auto resizeTo = [&](float w, float h) {
        frame = eng::Size(w, h);
        eng::Director::getInstance()->getView()->setFrameSize(w, h);
        app->onFrameResized();
        driver->stepFrame();
    };
    auto expectLine = [&](const eng::Image& image, auto place) {
        for (float u = 0.38f; u <= 0.621f; u += 0.04f) {
            const eng::Vec2 p = place(onFrame(u));
            const Pixel px = pixelAt(image, static_cast<int>(p.x), static_cast<int>(p.y));
            EXPECT_LT(std::max({px.r, px.g, px.b}), 70) << "no line at " << u;
        }
    };
    const eng::Size frames[] = {{2048, 1536}, {800, 1280}, {2400, 1100}, {1920, 1080}};
    for (const eng::Size& f : frames) {
        SCOPED_TRACE(testing::Message() << f.width << " x " << f.height);
        resizeTo(f.width, f.height);
        if (&f == &frames[0]) {
            for (float u : {0.6f, 0.65f}) {
                driver->touchMove(onFrame(u));
                driver->stepFrame();
            }
            driver->touchUp(onFrame(0.65f));
            driver->stepFrames(2);
        }
        const eng::Texture2D* canvas = design->getWriteNode()->getCanvas()->getTexture();
        EXPECT_EQ(canvas->getPixelsWide(), static_cast<int>(f.width));
        EXPECT_EQ(canvas->getPixelsHigh(), static_cast<int>(f.height));
        eng::RefPtr<eng::Image> shot(grab());
        shot->release();
        expectLine(*shot, [&](const eng::Vec2& p) { return toPicture(p, *shot); });
    }
    EXPECT_EQ(eventsNamed("stroke").size(), 2u);

    tapWidget(design->getUIRoot(), "design_btn_save");
    eng::RefPtr<eng::Image> saved = savedPicture();
    ASSERT_NE(saved.get(), nullptr);
    const int W = saved->getWidth(), H = saved->getHeight();
    EXPECT_EQ(W, 1920);
    const eng::Rect region = design->getPictureRegion(static_cast<float>(W) / H);
    expectLine(*saved, [&](const eng::Vec2& p) {
        return eng::Vec2((p.x - region.origin.x) / region.size.width * W,
                         H - (p.y - region.origin.y) / region.size.height * H);
    });
}

// Covers an index one past the end, a negative index and an unknown kind. Each has to leave the
// current pen alone and log one line.
TEST_F(DesignLayerTest, APenTableEntryThatIsMissingLeavesThePenAsItIs) {
    openAt(1136, 640);
    // Chooses a known pen first, so that a changed type would show.
    press("Button_52");
    for (const auto& [kind, index] :
         std::vector<std::pair<std::string, int>>{{"chalk", 24}, {"chalk", -1}, {"crayons", 0}}) {
        // Without this the lines of earlier rounds would add up and the count of one would fail
        // from the second round on.
        logLines.clear();
        // The picker offers no item for these entries, so the selection callback is called
        // directly.
        design->onPenSelect(kind, index);
        EXPECT_EQ(design->getWriteNode()->getPenType(), WriteNode::PenTypeNormal) << kind;
        EXPECT_EQ(countLog("no colour"), 1) << kind;
    }
}

// Pixel boxes of a picture, first row = top, ends included.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

bool near(const Pixel& p, const Pixel& colour, int tolerance) {
    return std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
           std::abs(p.b - colour.b) <= tolerance;
}

// The box of the largest connected patch of pixels near `colour`: the frame's border, not the
// stars of the same yellow scattered on the background.
PixelBox largestPatch(const eng::Image& image, const Pixel& colour, int tolerance) {
    const int w = image.getWidth(), h = image.getHeight();
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
    PixelBox best;
    size_t bestSize = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (seen[start] || !near(pixelAt(image, start % w, start / w), colour, tolerance)) {
            continue;
        }
        PixelBox box{w, h, -1, -1};
        size_t size = 0;
        stack.assign(1, start);
        seen[start] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            ++size;
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x),
                   std::max(box.y1, y)};
            for (const auto& [nx, ny] : {std::pair{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}) {
                const int n = ny * w + nx;
                if (nx >= 0 && ny >= 0 && nx < w && ny < h && !seen[n] &&
                    near(pixelAt(image, nx, ny), colour, tolerance)) {
                    seen[n] = 1;
                    stack.push_back(n);
                }
            }
        }
        if (size > bestSize) {
            bestSize = size;
            best = box;
        }
    }
    return best;
}

const Pixel kFrameYellow{255, 212, 92, 255};  // frame 1's border
const Pixel kPanelCream{255, 246, 229, 255};  // the pen column

// Gives the design screen helpers a window size as parameter, so one test body runs for each size
// listed below.
class SavedPictureTest : public DesignLayerTest, public ::testing::WithParamInterface<eng::Size> {};

TEST_P(SavedPictureTest, TheScreenAndTheJpegShowTheWholeFrameCentredWithTheDrawingNoButtons) {
    const int W = static_cast<int>(GetParam().width), H = static_cast<int>(GetParam().height);
    openAt(GetParam().width, GetParam().height);
    // A black stroke across the middle of the photo.
    const eng::Rect frameBox = design->getFrameBox();
    const eng::Vec2 mid(frameBox.getMidX(), frameBox.getMidY());
    press("Button_52");
    driver->drag(mid - eng::Vec2(120, 0), mid + eng::Vec2(120, 0), 20);
    driver->stepFrames(2);

    // The screen shows the whole frame, beside the pen column.
    eng::RefPtr<eng::Image> shown(grab());
    shown->release();
    const PixelBox onScreen = largestPatch(*shown, kFrameYellow, 40);
    const float pixelsPerUnit = static_cast<float>(W) / SCREEN_SIZE.width;
    const float panelLeft =
        worldCentre(design->getUIChildByName("Button_51")).x * pixelsPerUnit - 60 * pixelsPerUnit;
    EXPECT_GT(onScreen.x0, 0);
    EXPECT_GT(onScreen.y0, 0);
    EXPECT_LT(onScreen.y1, H - 1);
    EXPECT_LT(onScreen.x1, panelLeft) << "the frame reaches under the pens";

    audio->reset();
    tapWidget(design->getUIRoot(), "design_btn_save");
    EXPECT_EQ(effects().front(), "ui/button_camera.mp3");
    eng::RefPtr<eng::Image> saved = savedPicture();
    ASSERT_NE(saved.get(), nullptr);
    EXPECT_EQ(saved->getWidth(), W);
    EXPECT_EQ(saved->getHeight(), H);

    // The whole frame, centred, filling most of the picture.
    const PixelBox f = largestPatch(*saved, kFrameYellow, 40);
    const int left = f.x0, right = W - 1 - f.x1, top = f.y0, bottom = H - 1 - f.y1;
    EXPECT_GT(std::min(left, right), W / 100) << "the frame is cut at a side";
    EXPECT_GT(std::min(top, bottom), H / 100) << "the frame is cut at the top or bottom";
    EXPECT_NEAR(left, right, W * 0.02) << "not centred across";
    EXPECT_NEAR(top, bottom, H * 0.02) << "not centred up and down";
    EXPECT_GT(std::max(static_cast<double>(f.x1 - f.x0) / W, static_cast<double>(f.y1 - f.y0) / H),
              0.75);

    // The drawing and the photo, where they lie in the frame.
    const eng::Rect region = design->getPictureRegion(static_cast<float>(W) / H);
    auto at = [&](const eng::Vec2& world) {
        const float x = (world.x - region.origin.x) / region.size.width * W;
        const float y = H - (world.y - region.origin.y) / region.size.height * H;
        return pixelAt(*saved, static_cast<int>(x), static_cast<int>(y));
    };
    for (float dx : {-80.f, -40.f, 0.f, 40.f, 80.f}) {
        const Pixel p = at(mid + eng::Vec2(dx, 0));
        EXPECT_LT(std::max({p.r, p.g, p.b}), 70) << "no stroke at " << dx;
    }
    int lo = 255 * 3, hi = 0;
    for (int dx = -100; dx <= 100; dx += 25) {
        for (int dy : {-60, -30, 30, 60}) {
            const Pixel p = at(mid + eng::Vec2(static_cast<float>(dx), static_cast<float>(dy)));
            lo = std::min(lo, p.r + p.g + p.b);
            hi = std::max(hi, p.r + p.g + p.b);
        }
    }
    EXPECT_GT(hi - lo, 60) << "the photo window is blank";

    // No buttons: the pen column is a tall cream panel on the screen, and in the picture no
    // cream patch is more than a small spot (the pet has some).
    auto creamPatch = [](const eng::Image& image) {
        const PixelBox b = largestPatch(image, kPanelCream, 10);
        return std::max(static_cast<double>(b.x1 - b.x0 + 1) / image.getWidth(),
                        static_cast<double>(b.y1 - b.y0 + 1) / image.getHeight());
    };
    EXPECT_GT(creamPatch(*shown), 0.3);
    EXPECT_LT(creamPatch(*saved), 0.15);

    kids::KDDialog* dialog = dialogNamed("saveImage");
    ASSERT_NE(dialog, nullptr);
    std::vector<Event> saves = eventsNamed("picture_saved");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].fields["path"], albumFiles()[0].string());
    EXPECT_EQ(saves[0].fields["success"], true);
    // The screen is as it was after the save.
    driver->advance(0.4f);
    answer(dialog, "popup_btn_yes");
    eng::RefPtr<eng::Image> after(grab());
    after->release();
    const PixelBox again = largestPatch(*after, kFrameYellow, 40);
    EXPECT_EQ(again.x0, onScreen.x0);
    EXPECT_EQ(again.y1, onScreen.y1);
    EXPECT_GT(creamPatch(*after), 0.3);
}

INSTANTIATE_TEST_SUITE_P(Frames, SavedPictureTest,
                         ::testing::Values(eng::Size(1136, 640), eng::Size(1920, 1080),
                                           eng::Size(2048, 1536), eng::Size(2400, 1100),
                                           eng::Size(800, 1280)),
                         [](const ::testing::TestParamInfo<eng::Size>& info) {
                             return std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height));
                         });

TEST_F(DesignLayerTest, AFailedSaveLeavesNoFileSaysSoAndKeepsTheDrawing) {
    openAt(1136, 640);
    blackStroke();
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"the storage place is a file",
         [this] {
             fs::remove_all(tmpDir / "pictures");
             std::ofstream(tmpDir / "pictures") << "not a folder";
         }},
        {"the album folder is a file",
         [this] {
             fs::remove_all(tmpDir / "pictures");
             fs::create_directories(tmpDir / "pictures");
             std::ofstream(tmpDir / "pictures" / "Mellowby") << "not a folder";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        tapWidget(design->getUIRoot(), "design_btn_save");
        kids::KDDialog* dialog = dialogNamed("saveImage");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getMessage(), DesignLayer::kSaveFailedMessage);
        EXPECT_TRUE(design->canClick());
        EXPECT_EQ(eventsNamed("picture_saved").back().fields["success"], false);
        std::error_code ec;
        int files = 0;
        for (auto it = fs::recursive_directory_iterator(tmpDir / "pictures", ec);
             !ec && it != fs::recursive_directory_iterator(); ++it) {
            files += it->is_regular_file() ? 1 : 0;
        }
        EXPECT_LE(files, 1) << "only the file that spoilt the place";
        driver->advance(0.4f);
        answer(dialog, "popup_btn_yes");

        expectStrokeOnScreen();  // the drawing stays for another try
    }
    // With room again the same drawing is saved.
    fs::remove_all(tmpDir / "pictures");
    fs::create_directories(tmpDir / "pictures");
    tapWidget(design->getUIRoot(), "design_btn_save");
    ASSERT_NE(dialogNamed("saveImage"), nullptr);
    EXPECT_EQ(dialogNamed("saveImage")->getMessage(),
              DesignLayer::savedMessage(albumFiles()[0].string()));
    EXPECT_EQ(albumFiles().size(), 1u);
}

TEST_F(DesignLayerTest, TheSaveMessageNamesTheFolderThePictureWentToAndSpeaksItsFirstLine) {
    const struct {
        const char* language;
        const char* saved;
        const char* inFolder;  // before the folder
        const char* clip;      // "" where the language has no voice
    } cases[] = {
        {"en", "Your picture is saved! ", "It is in the folder ", "voice/dialog_saved.ogg"},
        {"fr", "Ton image est enregistr\u00e9e\u00a0! ", "Elle est dans le dossier ", ""},
        {"it", "La tua immagine \u00e8 salvata! ", "Si trova nella cartella ",
         "voice/dialog_saved.ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        fs::remove_all(tmpDir / "pictures");
        fs::create_directories(tmpDir / "pictures");
        launch(1136, 640, c.language);
        design = openDesign(MODEL_DOG2);
        ASSERT_NE(design, nullptr);
        events.clear();
        tapWidget(design->getUIRoot(), "design_btn_save");
        ASSERT_EQ(albumFiles().size(), 1u);
        kids::KDDialog* dialog = dialogNamed("saveImage");
        ASSERT_NE(dialog, nullptr);
        const std::string folder = albumFiles()[0].parent_path().string();
        // The folder on lines of its own, broken only after a slash.
        std::string message = dialog->getMessage();
        const std::string head = std::string(c.saved) + "\n" + c.inFolder + "\n";
        ASSERT_EQ(message.compare(0, head.size(), head), 0) << message;
        std::string rest = message.substr(head.size());
        for (size_t nl = rest.find('\n'); nl != std::string::npos; nl = rest.find('\n')) {
            EXPECT_EQ(rest[nl - 1], '/') << message;
            rest.erase(nl, 1);
        }
        EXPECT_EQ(rest, folder);
        EXPECT_EQ(dialog->getTextWidget()->getString(), dialog->getMessage());
        EXPECT_EQ(dialog->getMessage().find("Camera Roll"), std::string::npos);
        const std::vector<Event> spoken = eventsNamed("voice_started");
        if (*c.clip == 0) {
            EXPECT_TRUE(spoken.empty());
        } else {
            ASSERT_EQ(spoken.size(), 1u);
            EXPECT_EQ(spoken[0].fields["clip"], c.clip);
        }
    }
}

}  // namespace
}  // namespace dresstest

namespace dresstest {
namespace {

// A node's rectangle in world coordinates.
eng::Rect worldBox(const eng::Node* node) {
    const eng::Size& s = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                     std::fabs(b.y - a.y));
}

// The save message in every language, on a wide and a tall screen, also naming a folder with a
// long name: its lines stay inside the box's border, the OK button sits wholly inside the box
// and below the text.
TEST_F(DesignLayerTest, TheSaveMessageAndItsButtonFitInsideTheBox) {
    const struct {
        const char* language;
        float width, height;
        const char* folder;  // below the test's own folder
    } cases[] = {
        {"en", 800, 1280, "pictures"},
        {"de", 800, 1280, "pictures"},
        {"es", 800, 1280, "pictures"},
        {"fr", 800, 1280, "pictures"},
        {"it", 800, 1280, "pictures"},
        {"pt", 800, 1280, "pictures"},
        {"en", 1136, 640, "pictures"},
        {"de", 1136, 640, "Bilder_vom_ganzen_Familiensommerurlaub_am_Meer_2026/Fotos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.folder + " at " +
                     std::to_string(static_cast<int>(c.width)) + "x" +
                     std::to_string(static_cast<int>(c.height)));
        const fs::path pictures = tmpDir / c.folder;
        fs::create_directories(pictures);
        DeviceServices::getInstance()->setStoragePath(pictures.string());
        launch(c.width, c.height, c.language);
        design = openDesign(MODEL_DOG2);
        ASSERT_NE(design, nullptr);
        tapWidget(design->getUIRoot(), "design_btn_save");
        driver->advance(kids::KDDialog::kPopDuration + 0.1f);
        kids::KDDialog* dialog = dialogNamed("saveImage");
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->getMessage().find("Mellowby"), std::string::npos) << "not saved";
        eng::ui::Widget* panel =
            eng::ui::Helper::seekWidgetByName(dialog->getStudioRoot(), "popup_box");
        eng::ui::Text* text = dialog->getTextWidget();
        eng::ui::Widget* ok =
            eng::ui::Helper::seekWidgetByName(dialog->getStudioRoot(), "popup_btn_yes");
        ASSERT_TRUE(panel != nullptr && text != nullptr && ok != nullptr);
        const float border = 24;  // the box's outline and its yellow inner line
        const eng::Rect box = worldBox(panel);
        const eng::Rect inner(box.getMinX() + border, box.getMinY() + border,
                              box.size.width - 2 * border, box.size.height - 2 * border);
        EXPECT_TRUE(box.getMinX() >= 0 && box.getMaxX() <= SCREEN_SIZE.width &&
                    box.getMinY() >= 0 && box.getMaxY() <= SCREEN_SIZE.height)
            << "the box leaves the screen";

        // The lines as drawn: as wide as the widest, as tall as they stack, centred in the area.
        const eng::Rect area = worldBox(text);
        eng::Label* lines =
            eng::Label::createWithTTF(text->getString(), text->getFontName(), text->getFontSize(),
                                      eng::Size(area.size.width, 0.0f));
        ASSERT_NE(lines, nullptr);
        const float w = lines->getTextWidth();
        const float h = lines->getContentSize().height;
        const eng::Rect drawn(area.getMidX() - w / 2, area.getMidY() - h / 2, w, h);
        EXPECT_LE(w, area.size.width) << "a line runs out of the text's area";
        EXPECT_GE(drawn.getMinX(), inner.getMinX());
        EXPECT_LE(drawn.getMaxX(), inner.getMaxX());
        EXPECT_LE(drawn.getMaxY(), inner.getMaxY()) << "the text runs over the top border";

        const eng::Rect button = worldBox(ok);
        EXPECT_GE(button.getMinY(), inner.getMinY()) << "the button straddles the lower border";
        EXPECT_GE(button.getMinX(), inner.getMinX());
        EXPECT_LE(button.getMaxX(), inner.getMaxX());
        EXPECT_LE(button.getMaxY(), drawn.getMinY()) << "the text runs into the button";
    }
}

}  // namespace
}  // namespace dresstest
