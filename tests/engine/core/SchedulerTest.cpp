/*
 * Runs callbacks and per-frame updates on nodes in a scene and checks the frame or count at which
 * each one fires. The fixture's step() and steps() advance time by a sixtieth of a second per
 * frame, so times turn into frame counts that can be compared exactly. Pausing, unscheduling and
 * removing the node are tried both from outside and from within a running callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace eng;

namespace {

class Counter : public Node {
public:
    KV_CREATE_FUNC(Counter)
    void update(float dt) override {
        ++updates;
        total += dt;
    }
    int updates = 0;
    float total = 0.f;
};

using SchedulerTest = kvtest::SceneTest;

}  // namespace

TEST_F(SchedulerTest, IntervalsFireOnTheFrameThatReachesThem) {
    // The repeat count leaves out the first call, so interval 0 with repeat 2 fires on frames 1, 2
    // and 3. A delay stands in for the first interval: 1 s of delay and a 0.25 s interval give
    // frame 60, then 60 + 15 = 75.
    struct Case {
        float interval;
        int repeat;
        float delay;
        int frames;
        std::vector<int> expectedFrames;
    } cases[] = {
        {0.5f, Scheduler::REPEAT_FOREVER, 0.f, 100, {30, 60, 90}},
        {0.f, 2, 0.f, 10, {1, 2, 3}},
        {0.25f, 1, 1.f, 200, {60, 75}},
        {0.1f, Scheduler::REPEAT_FOREVER, 0.f, 20, {6, 12, 18}},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        scene->addChild(n);
        std::vector<int> fired;
        int frame = 0;
        n->schedule([&](float) { fired.push_back(frame); }, c.interval, c.repeat, c.delay, "tick");
        for (frame = 1; frame <= c.frames; ++frame) {
            step();
        }
        EXPECT_EQ(fired, c.expectedFrames) << "interval " << c.interval;
        // A forever schedule left running would keep writing to fired, which is destroyed at the
        // end of this pass.
        n->removeFromParent();
    }
}

TEST_F(SchedulerTest, OnceUpdateAndUnscheduleFromInsideTheCallback) {
    auto* c = Counter::create();
    scene->addChild(c);
    c->scheduleUpdate();
    int once = 0, selfStopping = 0;
    c->scheduleOnce([&](float) { ++once; }, 0.2f, "once");
    c->schedule(
        [&](float) {
            if (++selfStopping == 2) {
                c->unschedule("self");
            }
        },
        "self");
    steps(60);
    EXPECT_EQ(c->updates, 60);
    EXPECT_NEAR(c->total, 1.f, 1e-4);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(selfStopping, 2);
    EXPECT_FALSE(c->isScheduled("once"));
}

TEST_F(SchedulerTest, PausedTargetsAndCleanup) {
    auto* c = Counter::create();
    scene->addChild(c);
    c->scheduleUpdate();
    int ticks = 0;
    c->schedule([&](float) { ++ticks; }, "tick");
    c->pause();
    steps(5);
    EXPECT_EQ(c->updates, 0);
    EXPECT_EQ(ticks, 0);
    c->resume();
    steps(5);
    EXPECT_EQ(c->updates, 5);
    EXPECT_EQ(ticks, 5);
    Director::getInstance()->pause();
    steps(5);
    EXPECT_EQ(ticks, 5);
    Director::getInstance()->resume();

    // Removal drops the scene's reference, so this one keeps c alive to be added again; release()
    // below balances it.
    c->retain();
    c->removeFromParent();  // cleanup drops everything
    scene->addChild(c);
    steps(5);
    EXPECT_EQ(c->updates, 5);
    EXPECT_EQ(ticks, 5);
    c->release();
}

TEST_F(SchedulerTest, NodeDestroyedInsideItsOwnCallback) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule(
        [&](float) {
            ++calls;
            n->removeFromParent();
        },
        "bye");
    steps(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}
