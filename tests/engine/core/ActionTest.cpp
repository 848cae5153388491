/*
 * Steps a node's actions in fixed frames of 1/60 s and checks on which frame they end and where
 * they leave the node. The fixture adds one node to the running scene; a test starts actions on
 * it, advances the director with step or steps, and reads the node's properties. Expected values
 * follow from seconds x 60 = frames. Starting, pausing, stopping, removal and cloning are checked
 * the same way, by what the node does on later frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace eng;

namespace {

class ActionTiming : public kvtest::SceneTest {
protected:
    void SetUp() override {
        // The base set-up creates and starts the scene, so it has to come before the node is
        // added.
        kvtest::SceneTest::SetUp();
        node = Node::create();
        scene->addChild(node);
    }
    // Steps until pred() holds; returns the frame count (or -1 after `limit` frames).
    template <typename Pred>
    int framesUntil(Pred pred, int limit = 600) {
        // Steps before it asks, so the count includes the frame on which the predicate became
        // true; a predicate that already holds still gives 1.
        for (int i = 1; i <= limit; ++i) {
            step();
            if (pred()) {
                return i;
            }
        }
        return -1;
    }
    Node* node = nullptr;
};

}  // namespace

TEST_F(ActionTiming, IntervalActionsEndOnTheFrameThatReachesTheirDuration) {
    struct Case {
        const char* what;
        float seconds;
        // A factory rather than a ready action: created objects are autoreleased, and one built
        // with the table would not outlive the frames stepped for the earlier cases.
        std::function<FiniteTimeAction*()> make;
    };
    const Case cases[] = {
        {"move 0.2", 0.2f, [] { return MoveTo::create(0.2f, Vec2(100, 0)); }},
        {"delay 0.5", 0.5f, [] { return DelayTime::create(0.5f); }},
        {"sequence 0.1+0.2", 0.3f,
         [] {
             return Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), DelayTime::create(0.2f),
                                     nullptr);
         }},
        {"spawn max(0.1,0.25)", 0.25f,
         [] {
             return Spawn::create(MoveBy::create(0.1f, Vec2(1, 0)), ScaleTo::create(0.25f, 2),
                                  nullptr);
         }},
        {"repeat 3x0.1", 0.3f, [] { return Repeat::create(DelayTime::create(0.1f), 3); }},
        {"eased 1.0", 1.0f, [] { return EaseBounceOut::create(MoveTo::create(1.f, Vec2(5, 5))); }},
    };
    for (const Case& c : cases) {
        node->stopAllActions();
        Action* a = node->runAction(c.make());
        // The node drops an action once it finishes. The extra reference keeps it valid for the
        // isDone check, and the release below balances it.
        a->retain();
        int frames = framesUntil([&] { return node->getNumberOfRunningActions() == 0; });
        // Rounded rather than truncated, because float seconds x 60 can fall just under a whole
        // number. For the sequence, 0.3 x 60 gives 18 frames.
        EXPECT_EQ(frames, static_cast<int>(std::lround(c.seconds * 60))) << c.what;
        EXPECT_TRUE(a->isDone()) << c.what;
        a->release();
    }
}

TEST_F(ActionTiming, MoveReachesItsTargetExactlyAndHalfwayAtHalfTime) {
    node->setPosition(10, 10);
    node->runAction(MoveTo::create(0.2f, Vec2(70, 130)));
    // 0.2 s is 12 frames, so 6 frames are half way: x = 10 + 60 / 2 = 40 and y = 10 + 120 / 2 =
    // 70.
    steps(6);
    EXPECT_NEAR(node->getPositionX(), 40, 0.01);
    EXPECT_NEAR(node->getPositionY(), 70, 0.01);
    // Frame 11 of 12 has to be short of the target, at about x = 65; the twelfth lands on it, with
    // no tolerance in the comparison.
    steps(5);
    EXPECT_LT(node->getPositionX(), 70);
    step();
    EXPECT_EQ(node->getPosition(), Vec2(70, 130));
}

TEST_F(ActionTiming, ZeroDurationStepsRunInOrderWithinOneFrame) {
    std::vector<std::string> calls;
    // Place sits between a and b, so b can record x = 5 only if the steps take effect in order.
    // The zero delay and Hide must not cost a frame either, or c would be late.
    node->runAction(Sequence::create(
        CallFunc::create([&] { calls.push_back("a"); }), Place::create(Vec2(5, 6)),
        CallFunc::create(
            [&] { calls.push_back("b@" + std::to_string(int(node->getPositionX()))); }),
        DelayTime::create(0.f), Hide::create(), CallFunc::create([&] { calls.push_back("c"); }),
        DelayTime::create(0.1f), CallFunc::create([&] { calls.push_back("d"); }), nullptr));
    step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b@5", "c"}));
    EXPECT_FALSE(node->isVisible());
    // The delay got this frame's time too: it ends on frame 6.
    steps(4);
    EXPECT_EQ(calls.size(), 3u);
    step();
    EXPECT_EQ(calls.back(), "d");
}

TEST_F(ActionTiming, RepeatForeverKeepsItsRhythm) {
    int pulses = 0;
    node->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(0.25f, 0.75f), ScaleTo::create(0.5f, 1.25f), ScaleTo::create(0.25f, 1.f),
        CallFunc::create([&] { ++pulses; }), nullptr)));
    // One round lasts 0.25 + 0.5 + 0.25 = 1 s, or 60 frames, so 180 frames give three pulses and
    // leave the scale at 1. Another 15 frames finish the first shrink of round four, at 0.75.
    steps(60 * 3);
    EXPECT_EQ(pulses, 3);
    EXPECT_FLOAT_EQ(node->getScale(), 1.f);
    steps(15);
    EXPECT_NEAR(node->getScale(), 0.75f, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// A round that ends inside a frame hands the rest of that frame to the next round, so a
// 0.25 s beat stepped in 0.1 s frames still beats four times a second.
TEST_F(ActionTiming, RepeatForeverCarriesTheLeftoverOfAFrameIntoTheNextRound) {
    int beats = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++beats; }), nullptr)));
    // A step of zero length starts the action without using up time, so the ten steps below make
    // up exactly the one second being measured.
    step(0.0f);  // the action starts
    for (int i = 0; i < 10; ++i) {
        step(0.1f);
    }
    // Beats fall due at 0.25, 0.5, 0.75 and 1.0 s. If each round threw its leftover away, it would
    // take three whole steps, and only three beats would fit.
    EXPECT_EQ(beats, 4);
}

TEST_F(ActionTiming, SimultaneousMovesAddUp) {
    node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    node->runAction(MoveBy::create(0.5f, Vec2(0, 60)));
    // Both moves last 30 frames and change the same position. Each has to add its own share
    // instead of writing an absolute position, or one would wipe out the other.
    steps(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 60, 1e-3);
}

TEST_F(ActionTiming, StopByTagGetByTagAndStopAll) {
    Action* a = MoveBy::create(1.f, Vec2(60, 0));
    a->setTag(456);
    node->runAction(a);
    Action* b = RotateBy::create(1.f, 90);
    b->setTag(7);
    node->runAction(b);
    EXPECT_EQ(node->getActionByTag(456), a);
    // Half of both actions: the move is stopped here at about x = 30, while the rotation runs its
    // remaining 30 frames and reaches 90.
    steps(30);
    node->stopActionByTag(456);
    EXPECT_EQ(node->getActionByTag(456), nullptr);
    float x = node->getPositionX();
    steps(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), x);
    EXPECT_FLOAT_EQ(node->getRotation(), 90);
    // Both are stopped before any frame runs, so scale and opacity must still have their initial
    // values.
    node->runAction(ScaleTo::create(1, 3));
    node->runAction(FadeOut::create(1));
    node->stopAllActions();
    steps(10);
    EXPECT_FLOAT_EQ(node->getScale(), 1);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(ActionTiming, NothingRunsWhilePausedOrOffScene) {
    Director* d = Director::getInstance();
    node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    d->pause();
    steps(60);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    d->resume();
    // A quarter of a second, half of the move: 15 of 30 units. Had the 60 paused frames counted,
    // the move would already be over.
    steps(15);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3);

    // A node that never joined the scene waits until it does.
    RefPtr<Node> off = Node::create();
    off->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    steps(60);
    EXPECT_FLOAT_EQ(off->getPositionX(), 0);
    scene->addChild(off.get());
    steps(15);
    EXPECT_NEAR(off->getPositionX(), 15, 1e-3);

    // Removed without cleanup: the action pauses and resumes where it was.
    off->removeFromParentAndCleanup(false);
    steps(60);
    EXPECT_NEAR(off->getPositionX(), 15, 1e-3);
    scene->addChild(off.get());
    steps(15);
    EXPECT_NEAR(off->getPositionX(), 30, 1e-3);
}

TEST_F(ActionTiming, RemoveSelfAndStoppingFromInsideACallAreSafe) {
    Node* doomed = Node::create();
    scene->addChild(doomed);
    bool after = false;
    doomed->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(),
                                       CallFunc::create([&] { after = true; }), nullptr));
    int calls = 0;
    // The first call stops the very sequence that is running it. The sequence has to survive until
    // the call returns, and the second call must not follow.
    node->runAction(Sequence::create(CallFunc::create([&] {
                                         ++calls;
                                         node->stopAllActions();
                                     }),
                                     CallFunc::create([&] { ++calls; }), nullptr));
    steps(10);
    // Only the fixture's node is left. The doomed pointer is not used again, since the node behind
    // it may be gone.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_FALSE(after);  // removing with cleanup stops the rest of the sequence
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTiming, ActionStartedFromACallBeginsNextFrame) {
    // The move covers 2 units in two frames, so each frame adds 1. The first step shows 0 because
    // the new action gets none of the frame in which it was started.
    node->runAction(
        CallFunc::create([&] { node->runAction(MoveBy::create(2 * kvtest::kFrame, Vec2(2, 0))); }));
    step();
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    step();
    EXPECT_FLOAT_EQ(node->getPositionX(), 1);
    step();
    EXPECT_FLOAT_EQ(node->getPositionX(), 2);
}

TEST_F(ActionTiming, CloneIsIndependent) {
    Node* other = Node::create();
    scene->addChild(other);
    auto* seq =
        Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), FadeTo::create(0.1f, 0), nullptr);
    node->runAction(seq);
    // A running action is tied to one node and keeps its own progress, so the second node needs a
    // copy. Twelve frames cover both 0.1 s parts of the sequence.
    other->runAction(seq->clone());
    steps(12);
    for (Node* n : {node, other}) {
        EXPECT_FLOAT_EQ(n->getPositionX(), 10);
        EXPECT_EQ(n->getOpacity(), 0);
    }
}
