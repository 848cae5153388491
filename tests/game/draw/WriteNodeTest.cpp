// The pen canvas through real touches: stamps, spacing rules, the flattening at the lift, reset,
// cancelled strokes and bad input. Pixels are read back from the three pictures.

#include <cmath>
#include <filesystem>
#include <limits>

#include "Classes/Depends/sprites/KDSprite.h"
#include "tests/game/draw/DrawFixture.h"

namespace drawtest {
namespace {

using Pen = WriteNode::PenType;

// The painted box of a picture.
struct Box {
    // The box starts inside out, so the first painted pixel sets all four sides. Both corners are
    // inclusive, hence the + 1 in the sizes. A picture with nothing painted keeps the starting
    // values and has a negative width, which fails any lower bound on the width.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
    // Pixel k covers k to k + 1, so the centre lies half a pixel past the mean of the two columns:
    // columns 284 to 315 give (284 + 315 + 1) / 2 = 300.
    float centreX() const { return (x0 + x1 + 1) * 0.5f; }
    float centreY() const { return (y0 + y1 + 1) * 0.5f; }
};

// Reads the picture back once and then scans every pixel, with row 0 at the bottom as in the node.
// The texture's content size serves as the pixel count, so this suits pictures at a density of one
// pixel a unit.
Box paintedBox(eng::RenderTexture* target) {
    Picture picture(target);
    Box box;
    const eng::Size size = target->getTexture()->getContentSize();
    for (int y = 0; y < int(size.height); ++y) {
        for (int x = 0; x < int(size.width); ++x) {
            if (picture.at(x, y).a > 0) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
        }
    }
    return box;
}

// Gives -1 when no stroke has been told or the field is absent, which keeps both apart from a
// stroke that ended with 0 stamps.
int stampsOfLastStroke(const std::vector<Told>& strokes) {
    return strokes.empty() ? -1 : strokes.back().fields.value("stamps", -1);
}

TEST_F(DrawTest, CanvasHoldsThreeTransparentPicturesCentredInTheNode) {
    // The fractions separate two rules: the pictures are cut down to 100 x 50 whole pixels, while
    // their position is half of the size as given, 50.35 and 25.1.
    WriteNode* node = WriteNode::create(eng::Size(100.7f, 50.2f));
    ASSERT_NE(node, nullptr);
    struct Layer {
        eng::RenderTexture* picture;
        // The orders stack the layers from the base at -10 through the outline at -9 to the brush
        // at -7, so a stroke under way looks the same as it will once flattened: outline over
        // older strokes, brush over outline.
        int zOrder;
    };
    const Layer layers[] = {
        {node->getCanvas(), -10}, {node->getStrokeCanvas(), -9}, {node->getBrushCanvas(), -7}};
    for (const Layer& layer : layers) {
        ASSERT_NE(layer.picture, nullptr);
        EXPECT_EQ(layer.picture->getParent(), node);
        EXPECT_EQ(layer.picture->getLocalZOrder(), layer.zOrder);
        EXPECT_EQ(layer.picture->getTexture()->getPixelsWide(), 100);
        EXPECT_EQ(layer.picture->getTexture()->getPixelsHigh(), 50);
        EXPECT_FLOAT_EQ(layer.picture->getPositionX(), 100.7f * 0.5f);
        EXPECT_FLOAT_EQ(layer.picture->getPositionY(), 50.2f * 0.5f);
        EXPECT_EQ(Picture(layer.picture).painted(), 0);
        auto* centre = eng::NotificationCenter::getInstance();
        EXPECT_FALSE(centre->hasObserver(layer.picture, "event_come_to_background"));
        EXPECT_FALSE(centre->hasObserver(layer.picture, "event_come_to_foreground"));
    }
    EXPECT_EQ(node->getPenType(), WriteNode::PenTypeNone);
    EXPECT_FALSE(node->getDrawing());
}

TEST_F(DrawTest, EachPenTakesItsOwnPicturesUnlessFilesAreGiven) {
    struct Case {
        Pen type;
        std::string brushFile, strokeFile;
        std::string brush, stroke;  // "" = no such brush
    };
    // An empty file name selects the pen's own picture. A pen without an outline ignores an
    // outline file, as the last row shows: the normal pen is given one and still has no outline
    // brush.
    const Case cases[] = {
        {WriteNode::PenTypeNone, "", "", "", ""},
        {WriteNode::PenTypeNormal, "", "", "pen/pen_brush_1.png", ""},
        {WriteNode::PenTypeHighlighter, "", "", "pen/pen_brush_1.png", "pen/pen_brush_3.png"},
        {WriteNode::PenTypeBicolor, "", "", "pen/pen_brush_1.png", "pen/pen_brush_4.png"},
        {WriteNode::PenTypeChalk, "", "", "pen/pen_brush_2.png", ""},
        {WriteNode::PenTypeMagic, "", "", "pen/magic_pen_1.png", ""},
        {WriteNode::PenTypeMagic, "write/magic_pen/icon_magic_pen_3.png", "",
         "write/magic_pen/icon_magic_pen_3.png", ""},
        {WriteNode::PenTypeBicolor, "pen/pen_brush_2.png", "pen/pen_brush_3.png",
         "pen/pen_brush_2.png", "pen/pen_brush_3.png"},
        {WriteNode::PenTypeNormal, "", "pen/pen_brush_3.png", "pen/pen_brush_1.png", ""},
    };
    // Compares only the end of the path, since the texture's path may carry the resource folder in
    // front of the name.
    auto ends = [](eng::Sprite* s, const std::string& tail) {
        const std::string& path = s->getTexture()->getPath();
        return path.size() >= tail.size() &&
               path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.type)) + " " + c.brushFile + " " + c.strokeFile);
        canvas->setPenType(c.type, c.brushFile, c.strokeFile);
        EXPECT_EQ(canvas->getPenType(), c.type);
        if (c.brush.empty()) {
            EXPECT_EQ(canvas->getBrush(), nullptr);
        } else {
            ASSERT_NE(canvas->getBrush(), nullptr);
            EXPECT_TRUE(ends(canvas->getBrush(), c.brush))
                << canvas->getBrush()->getTexture()->getPath();
            EXPECT_EQ(canvas->getBrush()->getParent(), nullptr);  // never in the scene
        }
        if (c.stroke.empty()) {
            EXPECT_EQ(canvas->getStrokeBrush(), nullptr);
        } else {
            ASSERT_NE(canvas->getStrokeBrush(), nullptr);
            EXPECT_TRUE(ends(canvas->getStrokeBrush(), c.stroke));
        }
    }
    EXPECT_EQ(countLog("not found"), 0);
}

TEST_F(DrawTest, ATapLeavesOneStampAndOneOutlineStampInTheBase) {
    struct Case {
        Pen type;
        int side;  // of the largest picture the tap leaves at scale 1
    };
    const Case cases[] = {{WriteNode::PenTypeNormal, 32},
                          {WriteNode::PenTypeHighlighter, 48},
                          {WriteNode::PenTypeBicolor, 44},
                          {WriteNode::PenTypeChalk, 32},
                          {WriteNode::PenTypeMagic, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        // The base collects finished strokes, so without this the previous pen's stamp would still
        // be in the box measured below.
        canvas->reset();
        canvas->setPenType(c.type, "", "");
        canvas->setPenStrokeColor(eng::Color4B(0, 200, 0, 255));
        driver->tap(300, 200);
        EXPECT_FALSE(canvas->getDrawing());
        // Both layers must be empty after the lift: flattening moves the stroke into the base
        // rather than copying it.
        EXPECT_EQ(Picture(canvas->getBrushCanvas()).painted(), 0);
        EXPECT_EQ(Picture(canvas->getStrokeCanvas()).painted(), 0);
        const Box box = paintedBox(canvas->getCanvas());
        // The painted box may be up to 8 pixels narrower than the picture, which leaves room for a
        // transparent rim, but never wider.
        EXPECT_LE(box.width(), c.side);
        EXPECT_GE(box.width(), c.side - 8);
        EXPECT_NEAR(box.centreX(), 300.f, 1.5f);
        EXPECT_NEAR(box.centreY(), 200.f, 1.5f);
        const std::vector<Told> strokes = told("stroke");
        ASSERT_FALSE(strokes.empty());
        EXPECT_EQ(strokes.back().fields.value("pen", -1), int(c.type));
        EXPECT_EQ(stampsOfLastStroke(strokes), 1);
    }
}

TEST_F(DrawTest, AMoveOfOneUnitDrawsNothingAndOneAndAHalfStampsOnceAtTheNewPosition) {
    canvas->setPenType(WriteNode::PenTypeNormal, "", "");
    driver->touchDown(eng::Vec2(200, 300));
    driver->stepFrame();
    const Box down = paintedBox(canvas->getBrushCanvas());
    driver->touchMove(eng::Vec2(201, 300));
    driver->stepFrame();
    const Box afterOne = paintedBox(canvas->getBrushCanvas());
    EXPECT_EQ(afterOne.x1, down.x1);
    EXPECT_EQ(afterOne.x0, down.x0);
    // This point is 1.5 units from the previous finger position at 201 but 2.5 from the only stamp
    // so far, at 200. The single new stamp lands on the finger itself.
    driver->touchMove(eng::Vec2(202.5f, 300));
    driver->stepFrame();
    const Box afterOneAndAHalf = paintedBox(canvas->getBrushCanvas());
    EXPECT_EQ(afterOneAndAHalf.x0, down.x0);
    EXPECT_GE(afterOneAndAHalf.x1, down.x1 + 2);  // the new stamp is centred 2.5 to the right
    EXPECT_LE(afterOneAndAHalf.x1, down.x1 + 3);
    driver->touchUp(eng::Vec2(202.5f, 300));
    driver->stepFrame();
    // The two stamps are the one from the touch-down and the one from the second move; the move of
    // one unit added none.
    EXPECT_EQ(stampsOfLastStroke(told("stroke")), 2);
}

TEST_F(DrawTest, ChalkSpacingFollowsTheBrushSizeRoundedAndNeverUnderOneUnit) {
    struct Case {
        float scale;
        // The spacing is five units times the scale, rounded, and at least one. Scale 1 gives
        // stamps at 0, 5, 10, 15 and 20 of the 24 units, five in all; scale 0.6 gives a spacing of
        // 3 and eight stamps; scale 0.05 would round to 0 and is raised to 1, giving 24.
        int stampsFor24Units;  // after the touch-down's own stamp
    };
    // The design screen's slider gives value × 0.01 in float: 20 → 0.19999999 × 5 = 0.99999994.
    const Case cases[] = {{1.0f, 5},       {0.2f, 24},      {20 * 0.01f, 24}, {40 * 0.01f, 12},
                          {60 * 0.01f, 8}, {80 * 0.01f, 6}, {0.05f, 24}};
    canvas->setPenType(WriteNode::PenTypeChalk, "", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        canvas->setPenScale(c.scale);
        driver->touchDown(eng::Vec2(100, 100));
        driver->stepFrame();
        driver->touchMove(eng::Vec2(124, 100));
        driver->stepFrame();
        driver->touchUp(eng::Vec2(124, 100));
        driver->stepFrame();
        EXPECT_EQ(stampsOfLastStroke(told("stroke")), 1 + c.stampsFor24Units);
    }
}

TEST_F(DrawTest, InterpolationWalksFromTheNewPointBackAndAlwaysAdvances) {
    const eng::Vec2 from(10, 10), to(10, 17.5f);
    // The distance of 7.5 counts as 7 whole units, so a spacing of 1 gives offsets 0 to 6. The
    // first point is exactly the first argument and the last is at 10 + 6 = 16.
    const std::vector<eng::Vec2> everyUnit = canvas->interpolate(from, to, 1.f);
    ASSERT_EQ(everyUnit.size(), 7u);
    EXPECT_EQ(everyUnit.front(), from);
    EXPECT_NEAR(everyUnit.back().y, 16.f, 1e-4f);  // `to` itself is not included
    // A spacing of 3 gives the offsets 0, 3 and 6. The next, 9, is past the 7 whole units.
    EXPECT_EQ(canvas->interpolate(from, to, 3.f).size(), 3u);
    EXPECT_EQ(canvas->interpolate(from, to, 2.5f).size(), 4u);  // 0, 2, 4, 6: trunc(i + 2.5)
    // Two equal points have no distance to fill, so not even the starting point is returned.
    EXPECT_TRUE(canvas->interpolate(from, from, 1.f).empty());
    // Spacings that would never move on are one unit.
    const float stuck[] = {0.99999994f, 0.f, -3.f, std::numeric_limits<float>::quiet_NaN()};
    // Each step is cut to a whole number, so from offset 0 a spacing of 0.99999994 would lead to 0
    // again and the walk would never end. Zero, negative and NaN spacings are treated as one unit
    // for the same reason.
    for (float spacing : stuck) {
        EXPECT_EQ(canvas->interpolate(from, to, spacing).size(), 7u) << spacing;
    }
    const float inf = std::numeric_limits<float>::infinity();
    // An infinite distance has no last point, so the walk is refused rather than begun.
    EXPECT_TRUE(canvas->interpolate(from, eng::Vec2(inf, 0), 1.f).empty());
    // A spacing far beyond the range of an int must still end the walk cleanly, with the starting
    // point as the only stamp.
    EXPECT_EQ(canvas->interpolate(from, to, 1e30f).size(), 1u);
}

TEST_F(DrawTest, MagicPenStampsAtTheFingerEveryFiftyUnitsFromTheLastStamp) {
    canvas->setPenType(WriteNode::PenTypeMagic, "", "");
    driver->touchDown(eng::Vec2(300, 300));
    driver->stepFrame();
    // The distance is measured from the last stamp and not from the last move: 349 is 49 units
    // from the stamp at 300 and adds nothing, 350 is exactly 50 and does. Counting then starts
    // again at 350, so 399 is too near and 400 stamps.
    const std::pair<float, int> moves[] = {{349, 1}, {350, 2}, {399, 2}, {400, 3}};
    for (const auto& m : moves) {
        driver->touchMove(eng::Vec2(m.first, 300));
        driver->stepFrame();
    }
    // The layer has to be read before the lift, because the lift flattens it into the base and
    // empties it.
    Picture layer(canvas->getBrushCanvas());
    const Box box = paintedBox(canvas->getBrushCanvas());
    driver->touchUp(eng::Vec2(400, 300));
    driver->stepFrame();
    EXPECT_EQ(stampsOfLastStroke(told("stroke")), 3);
    // Pictures at 300, 350 and 400, each between half and full size (64 at full).
    EXPECT_GT(layer.paintedInColumn(350), 0);
    // Half of a 64-pixel picture is 32, and half of one at half size is 16, which bounds how far
    // the outermost stamps reach. On the right the last column is inclusive, so the nearer bound
    // is 400 + 16 - 1 = 415.
    EXPECT_GE(box.x0, 300 - 32);
    EXPECT_LE(box.x0, 300 - 16);
    EXPECT_GE(box.x1, 400 + 15);
    EXPECT_LE(box.x1, 400 + 32);
    // The stamps vary in size, but the brush itself must be back at its own scale afterwards, or
    // the variation would carry over into later stamps.
    EXPECT_EQ(canvas->getBrush()->getScale(), 1.0f);
}

TEST_F(DrawTest, AfterAHighlighterStrokeTheBaseHoldsTheOutlineUnderTheBrush) {
    canvas->setPenType(WriteNode::PenTypeHighlighter, "", "");
    canvas->setPenColor(eng::Color4B(255, 0, 0, 255));
    canvas->setPenStrokeColor(eng::Color4B(0, 0, 255, 255));
    driver->drag(eng::Vec2(100, 300), eng::Vec2(400, 300), 12);
    EXPECT_EQ(Picture(canvas->getBrushCanvas()).painted(), 0);
    EXPECT_EQ(Picture(canvas->getStrokeCanvas()).painted(), 0);
    Picture base(canvas->getCanvas());
    const Pixel centre = base.at(250, 300);
    // Pure red in the middle shows the order of flattening: the outline goes into the base first
    // and the brush over it. The other way round, this pixel would be blue.
    EXPECT_EQ(centre.r, 255);
    EXPECT_EQ(centre.b, 0);
    EXPECT_EQ(centre.a, 255);
    const Pixel rim = base.at(250, 300 + 20);  // past the brush (radius 16), inside the outline
    EXPECT_EQ(rim.r, 0);
    EXPECT_EQ(rim.b, 255);
    EXPECT_GT(rim.a, 200);
    // The outline picture is 48 pixels wide and so reaches 24 from the line; at 30 nothing may be
    // painted.
    EXPECT_EQ(base.at(250, 300 + 30).a, 0);
    const std::vector<Told> strokes = told("stroke");
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].fields.value("pen", -1), 2);
    // The line is 300 units long, so a stamp a unit gives 300 and the touch-down adds one. The
    // margin allows for steps whose length comes out just under a whole number and loses its last
    // stamp.
    EXPECT_GE(stampsOfLastStroke(strokes), 299);  // a stamp every unit, plus the touch-down's
    EXPECT_LE(stampsOfLastStroke(strokes), 301);
}

TEST_F(DrawTest, TheFaintDefaultOutlineBuildsUpAlongTheStroke) {
    canvas->setPenType(WriteNode::PenTypeHighlighter, "", "");
    // Only the brush colour is set here. The outline keeps its default colour, whose low alpha is
    // what the limits below depend on.
    canvas->setPenColor(eng::Color4B(255, 0, 0, 255));
    driver->drag(eng::Vec2(100, 300), eng::Vec2(400, 300), 6);
    const Pixel rim = Picture(canvas->getCanvas()).at(250, 300 + 20);
    // Alpha 5 per stamp over the ~40 stamps that reach this pixel: faint but there, and blue.
    EXPECT_GT(rim.a, 40);
    EXPECT_LT(rim.a, 200);
    EXPECT_EQ(rim.r, 0);
    EXPECT_GT(rim.b, 240);
}

TEST_F(DrawTest, ResetDuringAStrokeClearsOnlyTheFinishedOnes) {
    canvas->setPenType(WriteNode::PenTypeNormal, "", "");
    driver->drag(eng::Vec2(100, 100), eng::Vec2(300, 100), 4);
    EXPECT_GT(Picture(canvas->getCanvas()).at(200, 100).a, 0);
    driver->touchDown(eng::Vec2(100, 400));
    driver->stepFrame();
    driver->touchMove(eng::Vec2(300, 400));
    driver->stepFrame();
    // A reset in the middle of a stroke empties the base alone. The stroke under way lives in the
    // brush layer and stays there until the lift puts it into the cleared base.
    canvas->reset();
    EXPECT_EQ(Picture(canvas->getCanvas()).painted(), 0);
    EXPECT_GT(Picture(canvas->getBrushCanvas()).at(200, 400).a, 0);
    // The reset is told at once, without waiting for the stroke to end.
    EXPECT_EQ(told("drawing_reset").size(), 1u);
    driver->touchUp(eng::Vec2(300, 400));
    driver->stepFrame();
    Picture base(canvas->getCanvas());
    EXPECT_EQ(base.at(200, 100).a, 0);
    EXPECT_GT(base.at(200, 400).a, 0);
}

TEST_F(DrawTest, ACancelledTouchKeepsItsStrokeAndTheNextTouchStartsAFreshOne) {
    canvas->setPenType(WriteNode::PenTypeBicolor, "", "");
    driver->touchDown(eng::Vec2(100, 200));
    driver->stepFrame();
    driver->touchMove(eng::Vec2(250, 200));
    driver->stepFrame();
    // A cancel flattens the stroke just as a lift does, so the child's drawing is not lost when
    // the system takes the touch away.
    driver->touchCancel(eng::Vec2(250, 200));
    driver->stepFrame();
    EXPECT_FALSE(canvas->getDrawing());
    EXPECT_EQ(Picture(canvas->getBrushCanvas()).painted(), 0);
    EXPECT_EQ(Picture(canvas->getStrokeCanvas()).painted(), 0);
    EXPECT_GT(Picture(canvas->getCanvas()).at(175, 200).a, 0);
    ASSERT_EQ(told("stroke").size(), 1u);
    // The 150 units from 100 to 250 give 150 stamps, and the touch-down's own makes 151.
    EXPECT_EQ(stampsOfLastStroke(told("stroke")), 151);

    // The next stroke is on its own: a tap elsewhere ends with one stamp, and a reset clears
    // both, nothing of the first being left behind in the layers.
    driver->tap(600, 500);
    ASSERT_EQ(told("stroke").size(), 2u);
    EXPECT_EQ(stampsOfLastStroke(told("stroke")), 1);
    canvas->reset();
    EXPECT_EQ(Picture(canvas->getCanvas()).painted(), 0);
    EXPECT_EQ(Picture(canvas->getBrushCanvas()).painted(), 0);
}

TEST_F(DrawTest, LosingFocusEndsTheStrokeAndTheSameFingerDrawsNoMore) {
    canvas->setPenType(WriteNode::PenTypeNormal, "", "");
    driver->touchDown(eng::Vec2(100, 200));
    driver->stepFrame();
    driver->touchMove(eng::Vec2(200, 200));
    driver->stepFrame();
    // The notice takes effect during the call: the stroke is finished and told before another
    // frame runs.
    eng::NotificationCenter::getInstance()->postNotification(
        kids::KDSprite::kLoseFocusNotification);
    EXPECT_FALSE(canvas->getDrawing());
    ASSERT_EQ(told("stroke").size(), 1u);
    driver->touchMove(eng::Vec2(300, 200));
    driver->stepFrame();
    driver->touchUp(eng::Vec2(300, 200));
    driver->stepFrame();
    // The finger is still down, but its touch no longer belongs to a stroke. Its move and lift
    // neither draw nor tell a second one.
    EXPECT_EQ(told("stroke").size(), 1u);
    Picture base(canvas->getCanvas());
    EXPECT_GT(base.at(150, 200).a, 0);
    EXPECT_EQ(base.at(280, 200).a, 0);
}

// Off the screen (the design screen gone, the canvas still held) the loss of focus is not its
// business: its stroke stays as it was and nothing is told; back on the screen it listens again.
TEST_F(DrawTest, ACanvasOffTheScreenNoLongerHearsTheLossOfFocus) {
    canvas->setPenType(WriteNode::PenTypeNormal, "", "");
    // Removing the canvas from the scene drops the scene's reference; this one keeps the canvas
    // alive so that it can be examined and added back.
    eng::RefPtr<WriteTouchNode> held(canvas);
    // The touch methods are called directly, so the stroke does not depend on the driver or on the
    // canvas's listener, which matters once the canvas has left the scene.
    canvas->touchBegan(eng::Vec2(100, 200));
    canvas->touchMoved(eng::Vec2(200, 200), eng::Vec2(100, 200));
    canvas->removeFromParent();
    eng::NotificationCenter::getInstance()->postNotification(
        kids::KDSprite::kLoseFocusNotification);
    EXPECT_TRUE(canvas->getDrawing());
    EXPECT_TRUE(told("stroke").empty());

    // Entering the scene has to register for the notice again, and the stroke that stayed open is
    // then finished by the next one.
    scene->addChild(canvas);
    eng::NotificationCenter::getInstance()->postNotification(
        kids::KDSprite::kLoseFocusNotification);
    EXPECT_FALSE(canvas->getDrawing());
    EXPECT_EQ(told("stroke").size(), 1u);

    // Gone for good: the notice finds nobody (under the address sanitizer, no freed canvas).
    canvas->removeFromParent();
    held.reset();
    // The fixture's pointer would otherwise refer to a canvas that no longer exists.
    canvas = nullptr;
    eng::NotificationCenter::getInstance()->postNotification(
        kids::KDSprite::kLoseFocusNotification);
    EXPECT_EQ(told("stroke").size(), 1u);
}

TEST_F(DrawTest, AStrokeThatNeverEndedIsKeptWhenTheNextBegins) {
    // Without the touch front: two touch-downs in a row.
    canvas->setPenType(WriteNode::PenTypeNormal, "", "");
    canvas->touchBegan(eng::Vec2(100, 100));
    canvas->touchMoved(eng::Vec2(200, 100), eng::Vec2(100, 100));
    // A second touch-down without a lift first finishes the open stroke: it is told once, moves
    // into the base and leaves the brush layer. Drawing then goes on with the new stroke at (500,
    // 500).
    canvas->touchBegan(eng::Vec2(500, 500));
    ASSERT_EQ(told("stroke").size(), 1u);
    EXPECT_GT(Picture(canvas->getCanvas()).at(150, 100).a, 0);
    EXPECT_EQ(Picture(canvas->getBrushCanvas()).at(150, 100).a, 0);
    EXPECT_TRUE(canvas->getDrawing());
}

TEST_F(DrawTest, ChangingThePenMidStrokeFinishesTheStrokeWithTheOldPen) {
    canvas->setPenType(WriteNode::PenTypeHighlighter, "", "");
    canvas->setPenStrokeColor(eng::Color4B(0, 0, 255, 255));
    driver->touchDown(eng::Vec2(100, 300));
    driver->stepFrame();
    driver->touchMove(eng::Vec2(200, 300));
    driver->stepFrame();
    // Changing the pen ends the stroke before the brushes are exchanged. Flattened with the new
    // pen, which has no outline, the blue rim would be lost.
    canvas->setPenType(WriteNode::PenTypeNormal, "", "");
    EXPECT_EQ(Picture(canvas->getStrokeCanvas()).painted(), 0);
    EXPECT_GT(Picture(canvas->getCanvas()).at(150, 320).b, 200);  // the old pen's outline
    driver->touchMove(eng::Vec2(300, 300));
    driver->stepFrame();
    driver->touchUp(eng::Vec2(300, 300));
    driver->stepFrame();
    // The finger went on to 300 after the change, but the finished stroke takes no more points and
    // no new one begins without a touch-down.
    EXPECT_EQ(Picture(canvas->getCanvas()).at(250, 300).a, 0);
}

TEST_F(DrawTest, WidgetsAboveTheCanvasGetTheirTouchesFirst) {
    eng::LayerColor* button = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), 100, 100);
    scene->addChild(button, 1);
    auto* listener = eng::EventListenerTouchOneByOne::create();
    // Swallowing keeps a touch that the button accepts from reaching the canvas behind it. The
    // button covers 0 to 100 both ways, so (50, 50) is its own and (500, 50) falls through to the
    // canvas.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [button](eng::Touch* t, eng::Event*) {
        return button->getBoundingBox().containsPoint(t->getLocation());
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, button);
    canvas->setPenType(WriteNode::PenTypeNormal, "", "");
    driver->tap(50, 50);
    EXPECT_TRUE(told("stroke").empty());
    driver->tap(500, 50);
    EXPECT_EQ(told("stroke").size(), 1u);
}

TEST_F(DrawTest, BadSizesAndMissingPicturesDrawNothingAndSaySo) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each size fails in its own way: no width, a height that cuts down to 0 pixels, values that
    // are not numbers, a width far too large for a picture, and negative sides.
    const eng::Size sizes[] = {{0, 100}, {100, 0.5f}, {nan, nan}, {1e9f, 10}, {-5, -5}};
    for (const eng::Size& size : sizes) {
        const size_t before = logLines.size();
        EXPECT_EQ(WriteNode::create(size), nullptr);
        EXPECT_EQ(WriteTouchNode::create(size), nullptr);
        // Each refused size writes exactly one line, and both classes are tried, hence two more
        // lines a round.
        EXPECT_EQ(logLines.size(), before + 2);
    }

    canvas->setPenType(WriteNode::PenTypeHighlighter, "pen/no_such_brush.png",
                       "pen/no_outline.png");
    EXPECT_EQ(canvas->getBrush(), nullptr);
    EXPECT_EQ(canvas->getStrokeBrush(), nullptr);
    // Each missing picture is reported once under its own name, so neither failure hides the
    // other.
    EXPECT_EQ(countLog("no_such_brush.png"), 1);
    EXPECT_EQ(countLog("no_outline.png"), 1);
    canvas->setPenType(static_cast<Pen>(5), "", "");
    EXPECT_EQ(countLog("pen type 5"), 1);
    driver->drag(eng::Vec2(100, 100), eng::Vec2(300, 300), 5);
    EXPECT_EQ(Picture(canvas->getCanvas()).painted(), 0);
    // The touch still runs through a whole stroke without a brush, and the stroke is told with 0
    // stamps rather than dropped.
    EXPECT_EQ(stampsOfLastStroke(told("stroke")), 0);
}

// A new size and density for the canvas (the window changed) keeps every finished stroke and the
// one under way, moved as told and drawn again at the new density; a size that cannot be drawn
// on leaves the canvas as it was.
TEST_F(DrawTest, AResizedCanvasKeepsItsStrokesMovedAtTheNewDensity) {
    canvas->setPenType(WriteNode::PenTypeNormal);
    canvas->setPenColor(eng::Color4B(0, 0, 0, 255));
    driver->drag(eng::Vec2(200, 300), eng::Vec2(400, 300), 10);
    driver->touchDown(eng::Vec2(300, 100));
    driver->stepFrame();
    driver->touchMove(eng::Vec2(350, 100));
    driver->stepFrame();

    // The size and the shift are in units and the density is in pixels a unit, so 480 x 320 at 2
    // makes pictures of 960 x 640 pixels. The finished stroke and the one under way are both
    // redrawn through the same shift.
    ASSERT_TRUE(canvas->resizeCanvas(eng::Size(480, 320), 2.f,
                                     eng::AffineTransform::makeTranslation(-100, -50)));
    EXPECT_EQ(canvas->getCanvasSize(), eng::Size(480, 320));
    EXPECT_EQ(canvas->getDensity(), 2.f);
    for (eng::RenderTexture* picture :
         {canvas->getCanvas(), canvas->getStrokeCanvas(), canvas->getBrushCanvas()}) {
        EXPECT_EQ(picture->getParent(), canvas);
        EXPECT_EQ(picture->getTexture()->getPixelsWide(), 960);
        EXPECT_EQ(picture->getTexture()->getPixelsHigh(), 640);
        // The position stays in units, half of 480 x 320, whatever the density.
        EXPECT_EQ(picture->getPosition(), eng::Vec2(240, 160));
    }
    // Pixels are two a unit now: the finished line runs from (100, 250) to (300, 250), the one
    // under way from (200, 50) to (250, 50).
    {
        Picture base(canvas->getCanvas());
        // Row 500 is the line's height of 250 units at two pixels each. The line covers pixels 200
        // to 600 and half a brush, 32 pixels, beyond either end, so columns 180 to 619 must all be
        // painted.
        EXPECT_EQ(base.row(500, 180, 620).find('.'), std::string::npos) << "the line has a gap";
        EXPECT_EQ(base.at(2 * 200, 2 * 200).a, 0);
        EXPECT_EQ(base.at(2 * 225, 2 * 50).a, 0) << "the stroke under way is not finished";
        Picture layer(canvas->getBrushCanvas());
        EXPECT_GT(layer.at(2 * 225, 2 * 50).a, 0);
    }
    // The touch began before the resize and is lifted after it. The stroke must still end normally
    // and go into the new base.
    driver->touchUp(eng::Vec2(350, 100));
    driver->stepFrame();
    EXPECT_GT(Picture(canvas->getCanvas()).at(2 * 225, 2 * 50).a, 0);
    EXPECT_EQ(Picture(canvas->getBrushCanvas()).painted(), 0);

    const size_t lines = logLines.size();
    // The address of the base picture is kept to show that a refused resize does not even replace
    // the pictures, let alone clear them.
    eng::RenderTexture* base = canvas->getCanvas();
    EXPECT_FALSE(canvas->resizeCanvas(eng::Size(0, 320), 2.f, eng::AffineTransform::IDENTITY));
    // The size is fine here, but at 100 pixels a unit the picture would be 48000 pixels wide, so
    // the density is refused in the same way as a bad size.
    EXPECT_FALSE(canvas->resizeCanvas(eng::Size(480, 320), 100.f, eng::AffineTransform::IDENTITY));
    EXPECT_EQ(logLines.size(), lines + 2);
    EXPECT_EQ(canvas->getCanvas(), base);
    EXPECT_EQ(canvas->getCanvasSize(), eng::Size(480, 320));
    EXPECT_GT(Picture(canvas->getCanvas()).at(2 * 200, 2 * 250).a, 0);
}

TEST_F(DrawTest, ScreenshotOfEveryPen) {
    eng::LayerColor* paper = eng::LayerColor::create(eng::Color4B(255, 250, 240, 255));
    scene->addChild(paper, -1);
    // Builds a sine line with a point every 20 units. From 80 to 880 that is 41 points, and the
    // height swings by the amplitude around y.
    auto wave = [](float y, float x0, float x1, float amplitude) {
        std::vector<eng::Vec2> path;
        for (float x = x0; x <= x1; x += 20) {
            path.emplace_back(x, y + amplitude * std::sin((x - x0) / 45.f));
        }
        return path;
    };
    struct Stroke {
        Pen type;
        eng::Color4B pen, outline;
        float scale;
        std::string brush;
        float y;
    };
    const Stroke strokes[] = {
        {WriteNode::PenTypeNormal, {0, 0, 0, 255}, {0, 0, 0, 0}, 1.f, "", 560},
        {WriteNode::PenTypeChalk, {238, 69, 99, 255}, {0, 0, 0, 0}, 1.f, "", 460},
        {WriteNode::PenTypeBicolor, {255, 248, 79, 255}, {88, 203, 108, 255}, 0.8f, "", 360},
        {WriteNode::PenTypeNormal, {90, 160, 250, 160}, {0, 0, 0, 0}, 0.6f, "", 270},
        {WriteNode::PenTypeHighlighter, {255, 255, 255, 255}, {253, 136, 69, 255}, 1.f, "", 180},
        {WriteNode::PenTypeMagic,
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         1.f,
         "write/magic_pen/icon_magic_pen_2.png",
         80},
    };
    for (const Stroke& s : strokes) {
        canvas->setPenType(s.type, s.brush, "");
        canvas->setPenColor(s.pen);
        canvas->setPenStrokeColor(s.outline);
        canvas->setPenScale(s.scale);
        driver->drag(wave(s.y, 80, 880, 30), 40);
    }
    // One stroke for each pen shows that no path was broken in two or swallowed on its way to the
    // canvas.
    EXPECT_EQ(told("stroke").size(), 6u);
    // The strokes were drawn without a renderer; it is attached only now, because the screenshot
    // needs the whole scene drawn.
    driver->attachRenderer();
    const std::string dir = KV_DRAW_SCREENSHOT_DIR;
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(driver->screenshot(dir + "/canvas_pens.png"));
    eng::Image shot;
    // Loading the file again proves that a readable picture was written, not merely that the call
    // reported success.
    ASSERT_TRUE(shot.initWithFile(dir + "/canvas_pens.png"));
    EXPECT_EQ(shot.getWidth(), int(kWidth));
}

}  // namespace
}  // namespace drawtest
