// The touch and drag toolkit on real touches through the engine's dispatcher.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/KDActionManager.h"
#include "Classes/Depends/sprites/KDTargetRectSprite.h"
#include "Classes/Depends/sprites/PositionTipNode.h"
#include "Classes/Depends/util/KDUtil.h"
#include "Classes/base/ParentsSettings.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"

using namespace kids;

namespace {

// Exercises draggable sprites, their target rectangles, the tool shelf and small helpers by
// feeding touches to the engine's view and reading back what the delegates were told. The fixture
// sets up a 960 x 640 world, in which design units and window pixels are equal, and a fake clock.
// Its down(), move() and up() each send one touch event and then run one frame, so input, actions
// and time advance together. Recorder turns each report into a short text, and most tests compare
// the resulting sequence. Global state such as the clock source, log sink and settings path is
// replaced in SetUp or by a test, so the order of setup and cleanup matters.
constexpr float kFrame = 1.0f / 60.0f;
// The engine's time in microseconds. step() advances it along with the frames, while a test may
// add to it directly to let time pass without running a frame, as for a resting finger.
int64_t g_fakeMicros = 0;

// Writes down every report it hears, in order.
class Recorder : public KDTargetRectSpriteDelegate {
public:
    std::vector<std::string> events;
    std::vector<KDTargetRectSpriteParam> params;
    // Running actions of the reporting sprite when itemTouchDidEnded arrived.
    int actionsAtEnd = -1;

    void itemTouchDidBegan(KDBaseSprite*, eng::Touch*) override { events.push_back("began"); }
    void itemTouchDidMoved(KDBaseSprite*, eng::Touch*) override { events.push_back("moved"); }
    // Takes the action count at the moment of the call, since it shows whether the glide back had
    // already been started when the report went out.
    void itemTouchDidEnded(KDBaseSprite* s, eng::Touch*) override {
        actionsAtEnd = static_cast<int>(s->getNumberOfRunningActions());
        events.push_back("ended");
    }
    // A cancel without a touch comes from losing focus rather than from a finger, so it gets its
    // own text.
    void itemTouchDidCancel(KDBaseSprite*, eng::Touch* t) override {
        events.push_back(t == nullptr ? "cancel(null)" : "cancel");
    }
    void onItemBackToStartLocation(KDSprite*) override { events.push_back("back"); }
    void onItemClicked(KDSprite*) override { events.push_back("clicked"); }
    void onItemBecomeActive(KDSprite*) override { events.push_back("active"); }
    // Each "in" event adds one entry to params, so params[0] belongs to the first "in" report of
    // any target, not to target 0.
    void onItemDidMovedInTarget(KDTargetRectSprite*, int i, KDTargetRectSpriteParam p) override {
        events.push_back("in" + std::to_string(i));
        params.push_back(p);
    }
    void onItemDidMovedOutTarget(KDTargetRectSprite*, int i) override {
        events.push_back("out" + std::to_string(i));
    }
    bool onItemDidEndedInTarget(KDTargetRectSprite*, int i) override {
        events.push_back("endIn" + std::to_string(i));
        return true;
    }
    void onItemDidEndedInNoneOfTarget(KDTargetRectSprite*) override { events.push_back("endNone"); }

    // Events without the repeated ones, to read target sequences easily.
    std::vector<std::string> collapsed(const std::string& skip = "moved") const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            // Skipped events are dropped before the comparison with the last kept one. "in0,
            // moved, in0" therefore becomes a single "in0", while "in0, out0, in0" keeps all
            // three.
            if (e == skip)
                continue;
            if (out.empty() || out.back() != e)
                out.push_back(e);
        }
        return out;
    }
};

class ToolkitTest : public ::testing::Test {
protected:
    // Resets the director first so that nothing from an earlier test survives, then sets frame and
    // design size alike, which makes touch coordinates map one to one. SCREEN_SIZE is a global
    // that a test may change, so it is set again here each time.
    void SetUp() override {
        auto* director = eng::Director::getInstance();
        director->reset();
        director->getView()->setFrameSize(960, 640);
        director->getView()->setDesignResolutionSize(960, 640, eng::ResolutionPolicy::NO_BORDER);
        SCREEN_SIZE = eng::Size(960, 640);
        eng::FileUtils::getInstance()->setResourceRoot(KV_TEST_FIXTURES);
        eng::FileUtils::getInstance()->setSearchPaths({""});
        g_fakeMicros = 1000000;
        eng::Clock::setSource([] { return g_fakeMicros; });
        // Easy touch is read from the settings: a private file, never the user's own.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kv_toolkit_XXXXXX").string();
        // mkdtemp writes the generated name over the X's in place, which is why it gets the
        // string's own buffer. The path is kept for the settings file and for the removal in
        // TearDown.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        settingsDir = pattern;
        eng::UserDefault::getInstance()->setFilePath(settingsDir + "/settings.json");
        scene = eng::Scene::create();
        director->runWithScene(scene);
        step();
    }
    // The shelf is a singleton that holds references to its tools, so it is emptied before the
    // director is reset. The log sinks set by tests capture local variables of the test by
    // reference, and would write into dead memory if they stayed installed.
    void TearDown() override {
        std::error_code ec;
        // The form with an error code does not throw on a file system error, so the rest of the
        // cleanup still runs.
        std::filesystem::remove_all(settingsDir, ec);
        KDActionManager::getInstance()->removeAllObjects();
        eng::Clock::setSource({});
        eng::Log::setSink({});
        eng::Director::getInstance()->reset();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves before the frame runs, so code reading the time in that frame sees
            // the new value. 16667 is 1/60 s rounded to whole microseconds; 60 frames give
            // 1,000,020, which is 20 too many and far below the tolerances used here.
            g_fakeMicros += 16667;
            eng::Director::getInstance()->step(kFrame);
        }
    }
    // Rounds to the nearest frame, because a float division may fall just short of a whole number:
    // 0.1 s has to give 6 frames and not 5.
    void advance(float seconds) { step(static_cast<int>(std::lround(seconds / kFrame))); }
    // Touch input in world (design) units, y up.
    void down(float x, float y) {
        // The view counts y from the top and the tests count it from the bottom, so y = 250 is
        // sent as 390. Touch id 0 is used throughout, which means one finger.
        view()->handleTouchBegin(0, x, 640 - y);
        step();
    }
    void move(float x, float y) {
        view()->handleTouchMove(0, x, 640 - y);
        step();
    }
    void up(float x, float y) {
        view()->handleTouchEnd(0, x, 640 - y);
        step();
    }
    // A drag from `from` by `steps` equal moves of (dx, dy), then lift.
    void drag(eng::Vec2 from, float dx, float dy, int steps, bool lift = true) {
        down(from.x, from.y);
        eng::Vec2 p = from;
        for (int i = 0; i < steps; ++i) {
            p += eng::Vec2(dx, dy);
            move(p.x, p.y);
        }
        // Without the lift the finger stays down, for tests that look at a tool still being held.
        // With zero steps and a lift the whole call is a plain tap.
        if (lift)
            up(p.x, p.y);
    }
    eng::View* view() { return eng::Director::getInstance()->getView(); }

    // Places a tool and makes the same point its start location, which is where a glide back ends.
    // The recorder stays the caller's and may be null for a tool without a delegate.
    KDTargetRectSprite* makeTool(eng::Vec2 at, Recorder* recorder) {
        auto* tool = KDTargetRectSprite::create("tool.png");
        EXPECT_NE(tool, nullptr);
        tool->setPosition(at);
        tool->setStartLocation(at);
        tool->setTouchable(true);
        if (recorder != nullptr)
            tool->setKDTargetRectSpriteDelegate(recorder);
        scene->addChild(tool, 100);
        return tool;
    }

    eng::Scene* scene = nullptr;
    std::string settingsDir;
};

using Strings = std::vector<std::string>;

// The edges are half open: left and bottom belong to the polygon, right and top do not. Two
// squares side by side therefore never both claim a point on their common edge.
TEST(PtInPolygon, EvenOddRuleOnEdgesAndVertices) {
    Polygon square({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    Polygon diamond({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    Polygon flat({{0, 0}, {1, 0}, {2, 0}});
    struct Case {
        const char* what;
        // A reference is enough even for the case built from a temporary Polygon(), because brace
        // initialisation of an aggregate keeps that temporary alive as long as the array.
        const Polygon& polygon;
        eng::Vec2 point;
        bool inside;
    } cases[] = {
        {"left edge is inside", square, {0, 0.5f}, true},
        {"right edge is outside", square, {1, 0.5f}, false},
        {"bottom edge is inside", square, {0.5f, 0}, true},
        {"top edge is outside", square, {0.5f, 1}, false},
        {"centre", square, {0.5f, 0.5f}, true},
        {"left of the square", square, {-0.1f, 0.5f}, false},
        {"ray through the left vertex counts once", diamond, {-0.5f, 0}, true},
        {"ray through the right vertex, outside", diamond, {1.5f, 0}, false},
        {"all points on one line contain nothing", flat, {1, 0}, false},
        {"empty polygon", Polygon(), {0, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ptInPolygon(c.point, c.polygon), c.inside) << c.what;
    }
}

// Turned by 45 degrees, the 100 x 100 square reaches 50 x 1.414 = 70.7 from its centre along the
// axes. A point 60 above is thus inside, while (-48, +48) is outside, since 48 + 48 = 96 exceeds
// 70.7, although a bounding box would accept it.
TEST_F(ToolkitTest, HitOutlineFollowsRotationAndNestedScale) {
    Recorder rotatedRec, scaledRec;
    auto* rotated = makeTool({300, 320}, &rotatedRec);
    rotated->setRotation(45);

    auto* parent = eng::Node::create();
    parent->setScale(0.5f);
    parent->setPosition(700, 320);
    scene->addChild(parent);
    auto* scaled = KDTargetRectSprite::create("tool.png");
    // Twice the size inside a parent at half size gives the plain outline again, so 49 from the
    // centre hits and 51 misses. A test of the sprite's own scale alone would accept both.
    scaled->setScale(2.0f);
    scaled->setTouchable(true);
    scaled->setKDTargetRectSpriteDelegate(&scaledRec);
    parent->addChild(scaled);
    step();

    struct Case {
        eng::Vec2 at;
        Recorder* rec;
        bool claimed;
    } cases[] = {
        {{300 - 48, 320 + 48}, &rotatedRec, false},  // corner of the bounding box, off the diamond
        {{300, 320 + 60}, &rotatedRec, true},        // tip of the rotated square
        {{300, 320}, &rotatedRec, true},
        {{700 + 49, 320 - 49}, &scaledRec, true},  // 2 x 0.5: the plain 100 x 100 outline
        {{700 + 51, 320}, &scaledRec, false},
    };
    for (const auto& c : cases) {
        c.rec->events.clear();
        down(c.at.x, c.at.y);
        up(c.at.x, c.at.y);
        // A touch that is not claimed leaves the recorder empty, so any event at all counts as a
        // hit.
        EXPECT_EQ(!c.rec->events.empty(), c.claimed) << c.at.x << "," << c.at.y;
    }
}

TEST_F(ToolkitTest, UntouchableSpriteDeclinesAndTellsNoOne) {
    Recorder rec;
    auto* tool = makeTool({480, 320}, &rec);
    // The refusal happens when the finger goes down, so the move and the lift that follow do not
    // reach the tool either.
    tool->setTouchable(false);
    down(480, 320);
    move(490, 320);
    up(490, 320);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(tool->getPosition(), eng::Vec2(480, 320));
}

TEST_F(ToolkitTest, DelegatesHearEachPhaseInTheOrderAdded) {
    std::vector<std::string> order;
    struct Named : KDSpriteTouchDelegate {
        std::vector<std::string>* log;
        std::string name;
        void itemTouchDidBegan(KDBaseSprite*, eng::Touch*) override { log->push_back(name + "b"); }
        void itemTouchDidEnded(KDBaseSprite*, eng::Touch*) override { log->push_back(name + "e"); }
    } first, second;
    first.log = second.log = &order;
    first.name = "1";
    second.name = "2";
    auto* sprite = KDBaseSprite::create("tool.png");
    sprite->setPosition(480, 320);
    sprite->setTouchable(true);
    sprite->addKDTouchDelegate(&first);
    sprite->addKDTouchDelegate(&second);
    sprite->addKDTouchDelegate(&first);  // ignored: already listed
    scene->addChild(sprite);
    step();
    down(480, 320);
    up(480, 320);
    // Within a phase both delegates are called before the next phase begins. Had the second
    // registration of `first` been accepted, "1b" and "1e" would each appear twice.
    EXPECT_EQ(order, (Strings{"1b", "2b", "1e", "2e"}));
}

TEST_F(ToolkitTest, TapIsAClickReportedAfterTheGlideStarts) {
    Recorder rec;
    auto* tool = makeTool({480, 320}, &rec);
    tool->setTouchEndHandleType(KDSpriteTouchEndHandleTypeBack);
    down(480, 320);
    up(480, 320);
    // Even a tap with no movement goes through the full ending: the touch report, then the click,
    // then the target result.
    EXPECT_EQ(rec.events, (Strings{"began", "ended", "clicked", "endNone"}));
    EXPECT_EQ(rec.actionsAtEnd, 1) << "the glide back runs before the end reports";
    // The glide is still running at this point and over 0.1 s later. It runs and reports "back"
    // even though the tool never left its start location.
    advance(0.15f);
    EXPECT_EQ(rec.events.back(), "endNone");
    advance(0.1f);
    EXPECT_EQ(rec.events.back(), "back");
    EXPECT_EQ(tool->getState(), KDSpriteStateInitial);
}

TEST_F(ToolkitTest, AtMostFourAcceptedStepsAreAClick) {
    // The values sit on both sides of the limit: four steps are still a click, five are not. Steps
    // are counted, not distance, so the 12 units moved in four steps do not matter.
    struct Case {
        int steps;
        bool click;
    } cases[] = {{0, true}, {4, true}, {5, false}};
    for (const auto& c : cases) {
        Recorder rec;
        auto* tool = makeTool({480, 320}, &rec);
        drag({480, 320}, 3, 0, c.steps);
        bool clicked =
            std::find(rec.events.begin(), rec.events.end(), "clicked") != rec.events.end();
        EXPECT_EQ(clicked, c.click) << c.steps << " steps";
        EXPECT_FLOAT_EQ(tool->getPositionX(), 480 + 3.0f * c.steps);
        // Takes the tool away before its recorder goes out of scope and before the next round puts
        // another one at the same place, where both could claim the touch.
        tool->removeFromParent();
        step();
    }
}

TEST_F(ToolkitTest, StepsRefusedByTheMovableRectangleDoNotCount) {
    Recorder rec;
    auto* tool = makeTool({480, 320}, &rec);
    tool->setMovableRect(eng::Rect(400, 300, 90, 40));  // the centre may reach x = 490
    std::vector<std::string> logLines;
    eng::Log::setSink([&](eng::LogLevel, const std::string& l) { logLines.push_back(l); });
    // The finger makes six moves but the tool accepts two, since 492 would pass the limit of 490.
    // Two accepted steps are within the four allowed for a click, so the release still counts as
    // one.
    drag({480, 320}, 4, 0, 6);  // 480 -> 484 -> 488, then four refused steps
    EXPECT_FLOAT_EQ(tool->getPositionX(), 488);
    EXPECT_NE(std::find(rec.events.begin(), rec.events.end(), "clicked"), rec.events.end());
    EXPECT_EQ(
        std::count(logLines.begin(), logLines.end(), "KDSprite tool.png out of movable range."), 4);
}

TEST_F(ToolkitTest, GrabDuringTheGlideStopsItUnreported) {
    Recorder rec;
    auto* tool = makeTool({480, 320}, &rec);
    tool->setTouchEndHandleType(KDSpriteTouchEndHandleTypeBack);
    drag({480, 320}, 10, 0, 10);  // to 580
    advance(0.1f);                // half way back
    float x = tool->getPositionX();
    // Wide bounds around the halfway point of 530 make sure that the tool is under way, without
    // fixing how the glide is eased.
    EXPECT_GT(x, 485);
    EXPECT_LT(x, 575);
    rec.events.clear();
    down(x, 320);
    // Much longer than the glide needs. A glide that had merely been paused, or one still running
    // under the finger, would show up as a "back" report or a changed position.
    advance(0.5f);
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "back"), 0);
    EXPECT_FLOAT_EQ(tool->getPositionX(), x);
    // Letting go starts a fresh glide from the present position, and that one is allowed to finish
    // and report.
    up(x, 320);
    advance(0.3f);
    EXPECT_EQ(rec.events.back(), "back");
    EXPECT_FLOAT_EQ(tool->getPositionX(), 480);
}

TEST_F(ToolkitTest, BackToStartIsRefusedWhileDragging) {
    Recorder rec;
    auto* tool = makeTool({480, 320}, &rec);
    // Leaves the finger down with the tool at 480 + 5 x 10 = 530. The call that follows has to be
    // ignored, and 0.3 s would be enough for a glide to have carried the tool away.
    drag({480, 320}, 10, 0, 5, false);
    tool->backToStartLocation();
    advance(0.3f);
    EXPECT_FLOAT_EQ(tool->getPositionX(), 530);
    up(530, 320);
}

TEST_F(ToolkitTest, FrozenToolStaysButStillReportsItsTargetAndClicks) {
    Recorder rec;
    auto* tool = makeTool({480, 320}, &rec);
    tool->setMovable(false);
    tool->addTargetRect(eng::Rect(400, 250, 200, 200));
    drag({480, 320}, 10, 0, 6);
    EXPECT_EQ(tool->getPosition(), eng::Vec2(480, 320));
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "moved"), 0);
    // The target is reported on each of the six moves, not just on entering it, because the test
    // for targets runs even when the tool itself does not move.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "in0"), 6);
    // Six moves would normally rule out a click, but a frozen tool accepts none of them, so its
    // count stays at zero.
    EXPECT_EQ(rec.collapsed(), (Strings{"began", "in0", "ended", "clicked", "endIn0"}));
}

TEST_F(ToolkitTest, TargetReportsAcrossTwoTargets) {
    struct Case {
        const char* what;
        std::vector<eng::Rect> targets;
        float dx;
        int steps;
        Strings expected;
    } cases[] = {
        {"across 0, out, into 1",
         {eng::Rect(500, 300, 40, 40), eng::Rect(600, 300, 40, 40)},
         20,
         8,
         {"began", "in0", "out0", "in1", "ended", "endIn1"}},
        {"overlapping targets report the lowest index",
         {eng::Rect(480, 300, 200, 40), eng::Rect(480, 300, 200, 40)},
         10,
         3,
         {"began", "in0", "ended", "clicked", "endIn0"}},
        {"straight from 0 into 1 in one event",
         {eng::Rect(500, 300, 40, 40), eng::Rect(560, 300, 40, 40)},
         60,
         2,
         {"began", "in0", "out0", "in1", "ended", "clicked", "endIn1"}},
        {"released over none",
         {eng::Rect(500, 300, 40, 40)},
         30,
         5,
         {"began", "in0", "out0", "ended", "endNone"}},
    };
    for (const auto& c : cases) {
        Recorder rec;
        auto* tool = makeTool({480, 320}, &rec);
        tool->setCollisionRect(eng::Rect(50, 50, 1, 1));  // the tool's centre
        for (const auto& r : c.targets)
            tool->addTargetRect(r);
        // In the first case the box goes from 480 in steps of 20: in target 0 at 500, out at 560,
        // in target 1 at 600. It ends at 640, exactly on the right edge of target 1, and touching
        // an edge counts as being inside. In the third case one move of 60 leaves target 0 and
        // enters target 1, and the "out" still comes before the "in".
        drag({480, 320}, c.dx, 0, c.steps);
        EXPECT_EQ(rec.collapsed(), c.expected) << c.what;
        tool->removeFromParent();
        step();
    }
}

TEST_F(ToolkitTest, TimeOutsideEveryTargetCountsIntoTheNextDeltaTime) {
    Recorder rec;
    auto* tool = makeTool({480, 320}, &rec);
    tool->setCollisionRect(eng::Rect(50, 50, 1, 1));
    tool->addTargetRect(eng::Rect(480, 300, 30, 40));  // x 480..510
    tool->addTargetRect(eng::Rect(600, 300, 40, 40));
    down(480, 320);
    // Added to the clock without a frame. With the one frame that down() ran, the first report
    // should show 250 + 16.7 = 266.7 ms.
    g_fakeMicros += 250000;  // the finger rests 0.25 s before the first move
    move(490, 320);          // in 0: counted from the claim
    move(560, 320);          // outside
    // Between the reports for target 0 and target 1 lie two frames and this half second: 33.3 +
    // 500 = 533.3 ms.
    g_fakeMicros += 500000;
    move(610, 320);  // in 1: includes the time outside
    up(610, 320);
    ASSERT_EQ(rec.params.size(), 2u);
    EXPECT_NEAR(rec.params[0].deltaTime, 0.267f, 0.002f);
    EXPECT_NEAR(rec.params[1].deltaTime, 0.533f, 0.002f);
    EXPECT_FLOAT_EQ(rec.params[0].deltaDistance, 10);
    // Distance, unlike time, leaves out the stretch between the targets: only the move from 560 to
    // 610 counts, not the 130 units from the start.
    EXPECT_FLOAT_EQ(rec.params[1].totalDistance, 50);
}

TEST_F(ToolkitTest, DeltaTimeSurvivesTheThirtyTwoBitWrap) {
    Recorder rec;
    auto* tool = makeTool({480, 320}, &rec);
    tool->addTargetRect(eng::Rect(0, 0, 960, 640));
    // Just before the millisecond count wraps past 2^31 and 2^32.
    for (int64_t wrapMs : {int64_t(0x7FFFFFFF) - 5, int64_t(0xFFFFFFFF) - 5}) {
        rec.params.clear();
        // Five milliseconds before the limit, so the first frame of 16.7 ms already crosses it and
        // the following moves are timed across the wrap. The count is kept in 64 bits here, and
        // the wrap happens in the code under test.
        g_fakeMicros = wrapMs * 1000;
        down(480, 320);
        move(485, 320);
        move(490, 320);
        up(490, 320);
        ASSERT_EQ(rec.params.size(), 2u);
        for (const auto& p : rec.params) {
            // A plain signed difference across the wrap would be hugely negative and an unwrapped
            // one hugely positive; the two bounds catch both.
            EXPECT_GE(p.deltaTime, 0.0f);
            EXPECT_LT(p.deltaTime, 0.1f);
        }
    }
    // Two milliseconds lead to INT32_MAX, one more wraps to INT32_MIN, and three follow: 2 + 1 + 3
    // = 6.
    EXPECT_EQ(KDUtil::elapsedMilliSeconds(INT32_MAX - 2, INT32_MIN + 3), 6);
}

TEST_F(ToolkitTest, LosingFocusGivesOneEndReportPerTool) {
    Recorder held, idle, plain;
    auto* a = makeTool({300, 320}, &held);
    a->addTargetRect(eng::Rect(250, 250, 100, 100));
    makeTool({600, 320}, &idle);
    auto* noDelegate = makeTool({800, 320}, nullptr);
    noDelegate->addKDTouchDelegate(&plain);
    drag({300, 320}, 2, 0, 2, false);
    held.events.clear();
    // The reports are checked with no frame in between, so they have to be sent during the
    // notification itself.
    eng::NotificationCenter::getInstance()->postNotification("NotifyGLViewWillLoseFocus");
    EXPECT_EQ(held.events, (Strings{"cancel(null)", "endIn0", "active"}));
    // A tool that nobody touches reports as well, with "endNone" because it is over no target. A
    // plain touch delegate hears nothing but the cancel.
    EXPECT_EQ(idle.events, (Strings{"cancel(null)", "endNone", "active"}));
    EXPECT_EQ(plain.events, (Strings{"cancel(null)"}));
    // The touch was cancelled for the tool: the finger lifting afterwards reports nothing more.
    held.events.clear();
    move(320, 320);
    up(320, 320);
    EXPECT_TRUE(held.events.empty()) << held.events.size();
}

TEST_F(ToolkitTest, ShelfMovesOtherToolsByOneScreen) {
    // Differs from the view's width of 960, so the expected positions come out right only if the
    // shelf measures a screen by this global.
    SCREEN_SIZE = eng::Size(1137.78f, 640);
    auto* manager = KDActionManager::getInstance();
    struct Case {
        int direction;
        eng::Vec2 out;
    } cases[] = {
        {1, {100 - 1137.78f, 200}},
        {2, {100 + 1137.78f, 200}},
        {3, {100, 840}},
        {4, {100, -440}},
        {7, {0, 0}},
    };
    std::vector<KDTargetRectSprite*> tools;
    for (const auto& c : cases) {
        auto* tool = makeTool({100, 200}, nullptr);
        tool->m_moveOutDirection = c.direction;
        manager->addObject(tool);
        manager->addObject(tool);  // listed once
        tools.push_back(tool);
    }
    ASSERT_EQ(manager->getObjects().size(), 5u);
    std::vector<std::string> lines;
    eng::Log::setSink([&](eng::LogLevel, const std::string& l) { lines.push_back(l); });
    // The tool passed in is the one being used and stays where it is, which is why the loop below
    // starts at 1.
    manager->moveOtnerToolOutScreen(tools[0]);
    EXPECT_EQ(tools[0]->getPosition(), eng::Vec2(100, 200));
    for (size_t i = 1; i < tools.size(); ++i) {
        EXPECT_NEAR(tools[i]->getPositionX(), cases[i].out.x, 0.01) << cases[i].direction;
        EXPECT_NEAR(tools[i]->getPositionY(), cases[i].out.y, 0.01) << cases[i].direction;
    }
    // One line for the tool with direction 7. Such a tool goes to the origin, and coming back in
    // still restores it to (100, 200).
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "action dirction not define"), 1);
    manager->moveOtnerToolInScreen(tools[0]);
    for (auto* tool : tools)
        EXPECT_EQ(tool->getPosition(), eng::Vec2(100, 200));
    manager->removeObject(tools[2]);
    // This call spares no tool, so tools[0] now moves too. The tool just removed from the shelf
    // does not.
    manager->moveAllTOolOutScreen();
    EXPECT_EQ(tools[2]->getPosition(), eng::Vec2(100, 200)) << "a dropped tool is left alone";
    EXPECT_NEAR(tools[0]->getPositionX(), cases[0].out.x, 0.01);
}

TEST_F(ToolkitTest, ShelfKeepsItsToolsAliveUntilDropped) {
    auto* tool = makeTool({100, 200}, nullptr);
    KDActionManager::getInstance()->addObject(tool);
    tool->removeFromParent();
    step();
    // After the frame, the parent's reference and the one from creation are gone, so the one left
    // is the shelf's. Emptying the shelf then destroys the tool, and the pointer must not be used
    // afterwards.
    EXPECT_EQ(tool->getReferenceCount(), 1u);
    KDActionManager::getInstance()->removeAllObjects();
    EXPECT_TRUE(KDActionManager::getInstance()->getObjects().empty());
}

TEST_F(ToolkitTest, TipNodeAddedTwiceKeepsOnePulse) {
    auto* tip = PositionTipNode::create();
    ASSERT_NE(tip, nullptr);
    // The test holds its own reference, because taking the node out of the scene would otherwise
    // destroy it between the rounds.
    tip->retain();
    // Removal without cleanup leaves the pulse on the circle, so adding the node again must not
    // start a second one. Removal with cleanup stops it, so the next round must start it again.
    // Both kinds of return have to end with exactly one action.
    for (bool cleanup : {false, true, false}) {
        scene->addChild(tip);
        step();
        EXPECT_EQ(tip->getCircle()->getNumberOfRunningActions(), 1u);
        tip->removeFromParentAndCleanup(cleanup);
        step();
    }
    scene->addChild(tip);
    advance(0.25f);
    // The two readings are timed from the last addChild(), at 0.25 s and 0.75 s. Two pulses
    // running at once would disturb the scale.
    EXPECT_NEAR(tip->getCircle()->getScale(), 0.75f, 0.02f);
    advance(0.5f);
    EXPECT_NEAR(tip->getCircle()->getScale(), 1.25f, 0.02f);
    tip->release();
}

TEST(KDUtilColor, ParsesCommaSeparatedComponents) {
    struct Case {
        const char* text;
        eng::Color4B color;
    } cases[] = {
        {"{255,128,0,255}", {255, 128, 0, 255}},
        {"10,20,30,40", {10, 20, 30, 40}},
        {"1,2", {255, 255, 255, 255}},  // four characters or fewer
        {"10,20,30", {10, 20, 30, 0}},
        {" 7x,300,-1,abc", {7, 44, 255, 0}},
        {"1,2,3,4,5", {5, 2, 3, 4}},  // a fifth piece starts again at red
    };
    // In " 7x,300,-1,abc" the blank and the trailing letter are ignored, 300 wraps to 300 - 256 =
    // 44, -1 becomes 255, and a piece without digits gives 0. A missing fourth piece leaves alpha
    // at 0, whereas a text that is too short gives opaque white.
    for (const auto& c : cases) {
        eng::Color4B got = KDUtil::changeStringToColor4B(c.text);
        EXPECT_EQ(got.r, c.color.r) << c.text;
        EXPECT_EQ(got.g, c.color.g) << c.text;
        EXPECT_EQ(got.b, c.color.b) << c.text;
        EXPECT_EQ(got.a, c.color.a) << c.text;
    }
}

}  // namespace

using EasyTouchToolTest = ToolkitTest;

// The gaps are measured between the edges of the box and the target. Dropped at 550 the box ends
// at 570, which is 30 short of 600; at 535 the gap is 45 and too wide. At the corner the gaps are
// 21 and 20, and the root of 441 + 400 is 29, so the reach is measured diagonally.
TEST_F(EasyTouchToolTest, ANearMissCountsOnlyWithEasyTouchAndOnlyWithinReach) {
    // The tool's 20 x 20 collision box starts at world (470, 310); the target is 60 x 60.
    const eng::Rect target(600, 290, 60, 60);
    struct Case {
        const char* what;
        eng::Vec2 drop;  // where the collision box's lower-left corner is let go
        bool easy;
        Strings expected;
    } cases[] = {
        {"30 beside on the left, easy", {550, 310}, true, {"in0", "ended", "endIn0"}},
        {"30 beside on the left, off", {550, 310}, false, {"ended", "endNone"}},
        {"30 above, easy", {610, 380}, true, {"in0", "ended", "endIn0"}},
        {"30 above, off", {610, 380}, false, {"ended", "endNone"}},
        {"29 off the lower-left corner, easy", {559, 250}, true, {"in0", "ended", "endIn0"}},
        {"45 beside, easy", {535, 310}, true, {"ended", "endNone"}},
        {"right on it, off", {620, 310}, false, {"in0", "ended", "endIn0"}},
    };
    for (const auto& c : cases) {
        // Has to come before easyReach() is asked below, since the reach depends on this setting.
        // It is stored in the fixture's private settings file.
        ParentsSettings::setEasyTouchOn(c.easy);
        Recorder rec;
        auto* tool = makeTool({480, 320}, &rec);
        // What every tool handler passes in: the grown-ups' setting.
        tool->setReleaseReach(ParentsSettings::easyReach());
        tool->setCollisionRect(eng::Rect(40, 40, 20, 20));
        tool->addTargetRect(target);
        // Worked out from where the box really is, so the drag brings its lower-left corner to the
        // drop point. For the first case that is 550 - 470 = 80, or 8 units in each of the ten
        // moves.
        const eng::Vec2 by = c.drop - tool->_getActionRectWorld().origin;
        // Ten moves are more than a click allows, so the release counts as a real drop. A near
        // miss then reports "in0" before "ended", as if the tool had been carried in by the
        // finger.
        drag({480, 320}, by.x / 10, by.y / 10, 10);
        std::vector<std::string> reports;
        for (const auto& e : rec.collapsed()) {
            if (e != "began") {
                reports.push_back(e);
            }
        }
        EXPECT_EQ(reports, c.expected) << c.what;
        // Carried onto the target, the box now touches it; otherwise it stayed where dropped.
        const eng::Rect box = tool->_getActionRectWorld();
        EXPECT_EQ(box.intersectsRect(target), c.expected.back() == "endIn0") << c.what;
        tool->removeFromParent();
        step();
    }
}

TEST_F(EasyTouchToolTest, ATapOrAnOptedOutToolStaysBesideItsTarget) {
    ParentsSettings::setEasyTouchOn(true);
    for (bool optedOut : {false, true}) {
        Recorder rec;
        auto* tool = makeTool({480, 320}, &rec);
        tool->setCollisionRect(eng::Rect(40, 40, 20, 20));
        tool->addTargetRect(eng::Rect(520, 310, 40, 40));  // 30 to the right of the box
        tool->setReleaseReach(optedOut ? 0.0f : ParentsSettings::easyReach());
        // A tap for the first tool, a drag of a few units for the second.
        drag({480, 320}, optedOut ? 2.0f : 0.0f, 0, optedOut ? 3 : 0);
        EXPECT_EQ(rec.events.back(), "endNone") << optedOut;
        EXPECT_FALSE(tool->_getActionRectWorld().intersectsRect(eng::Rect(520, 310, 40, 40)));
        tool->removeFromParent();
        step();
    }
}

TEST_F(EasyTouchToolTest, AMoveReachFindsTheNearestTargetPassedBeside) {
    Recorder rec;
    auto* tool = makeTool({480, 320}, &rec);
    tool->setCollisionRect(eng::Rect(40, 40, 20, 20));
    // Applies while the finger is moving, unlike the release reach, which acts when it lifts.
    tool->setMoveReach(40);
    tool->addTargetRect(eng::Rect(470, 370, 40, 40));  // 40 above the start: within reach
    tool->addTargetRect(eng::Rect(560, 300, 40, 40));  // met by the drag below
    // Along y = 310 to the right: target 0 passed 40 above, then straight into target 1.
    drag({480, 320}, 10, 0, 10);
    EXPECT_EQ(rec.collapsed(), (Strings{"began", "in0", "out0", "in1", "ended", "endIn1"}));
}
