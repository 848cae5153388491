// Playing movements: tweened poses at known frames, blending, display and z keyframes,
// event order and counts, and callbacks that play or remove from inside an event.

#include "AnimTestSupport.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scene.h"

using namespace eng;

namespace {

// One update of this length moves a 60 fps movement on by one frame at speed 1, so step counts in
// these tests can be read as frame numbers. "hold", at 30 fps, needs two updates a frame, and a
// speed of 2 halves the count.
constexpr float kFrame = 1.f / 60.f;

// Drives the animation directly, so the armature needs neither a scene nor a running director.
void steps(Armature* armature, int n) {
    for (int i = 0; i < n; ++i) {
        armature->getAnimation()->update(kFrame);
    }
}

// One callback as the tests record it: the update during which it came, its type and the
// movement's name. Whole vectors are compared, so order, count and timing are checked at once.
struct Event {
    int step;
    MovementEventType type;
    std::string movement;
    bool operator==(const Event& o) const {
        return step == o.step && type == o.type && movement == o.movement;
    }
};

// Lets GoogleTest print readable events when two lists differ. It must stay in the namespace of
// Event, where the lookup by argument type finds it.
std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{step " << e.step << ", type " << static_cast<int>(e.type) << ", " << e.movement
              << "}";
}

constexpr auto START = MovementEventType::START;
constexpr auto COMPLETE = MovementEventType::COMPLETE;
constexpr auto LOOP = MovementEventType::LOOP_COMPLETE;

}  // namespace

TEST_F(AnimTest, TweenedPoseAtKnownFrames) {
    RefPtr<Armature> puppet(makePuppet());
    struct Case {
        int frame;
        float armRotation, armX, bodyOpacity;
    };
    // "wave": arm 0 -> 90 degrees and +10 in x, body opacity 255 -> 55, over 10 frames.
    const Case cases[] = {
        {0, 0, 20, 255}, {1, 9, 21, 235}, {5, 45, 25, 155}, {10, 90, 30, 55}, {14, 90, 30, 55},
    };
    puppet->getAnimation()->play("wave");
    int done = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // Steps by the difference to the previous row (0, 1, 4, 5, 4) on a single puppet, so the
        // rows must stay in rising frame order.
        steps(puppet.get(), c.frame - done);
        done = c.frame;
        const BonePose& arm = puppet->getBone("arm")->getPose();
        EXPECT_NEAR(arm.rotation, c.armRotation, 1e-3f);
        EXPECT_NEAR(arm.x, c.armX, 1e-3f);
        EXPECT_NEAR(arm.y, 0, 1e-3f);
        EXPECT_EQ(puppet->getBone("body")->getOpacity(), static_cast<uint8_t>(c.bodyOpacity));
    }
    // The hand follows its arm: (0, 30) in the arm turned by 90 degrees, arm at (30, 0).
    Vec2 hand = puppet->getBone("hand")->getDisplayRenderNode()->convertToWorldSpaceAR(Vec2::ZERO);
    // The turn takes (0, 30) to (30, 0); added to the arm's (30, 0), that gives x = 60 and y = 0.
    EXPECT_NEAR(hand.x, 60, 1e-3f);
    EXPECT_NEAR(hand.y, 0, 1e-3f);
}

TEST_F(AnimTest, HeldKeyframesAndZSwitchAtTheirFrame) {
    RefPtr<Armature> puppet(makePuppet());
    // "hold" runs at 30 fps: one movement frame per two 60 Hz updates.
    puppet->getAnimation()->play("hold");
    Bone* body = puppet->getBone("body");
    Bone* hand = puppet->getBone("hand");
    // Five updates are 2.5 movement frames, which counts as frame 2; the sixth reaches frame 3.
    // Checking on both sides shows that y jumps from 0 to 10 at its keyframe and is not tweened
    // towards it.
    steps(puppet.get(), 5);  // frame 2
    EXPECT_EQ(puppet->getAnimation()->getCurrentFrameIndex(), 2);
    EXPECT_FLOAT_EQ(body->getPose().y, 0);
    EXPECT_EQ(hand->getLocalZOrder(), 2);
    steps(puppet.get(), 1);  // frame 3
    EXPECT_FLOAT_EQ(body->getPose().y, 10);
    EXPECT_EQ(hand->getLocalZOrder(), -1);
    // The new z order must also reorder the children: at -1 the hand comes first in the list.
    EXPECT_EQ(puppet->getChildren().front(), hand);
}

TEST_F(AnimTest, BlendEasesIntoTheFirstFrame) {
    struct Case {
        int durationTo;
        int frame;
        float rotation;
    };
    // "reach" holds the arm at 90 degrees and blends over 4 frames by default.
    const Case cases[] = {
        {-1, 0, 0}, {-1, 2, 45}, {-1, 4, 90}, {-1, 6, 90}, {0, 0, 90}, {2, 1, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.durationTo << " @" << c.frame);
        // A new puppet for each row, because a blend starts from the current pose; one left at 90
        // degrees would show no easing.
        RefPtr<Armature> puppet(makePuppet());
        puppet->getAnimation()->play("reach", c.durationTo);
        steps(puppet.get(), c.frame);
        EXPECT_NEAR(puppet->getBone("arm")->getPose().rotation, c.rotation, 1e-3f);
    }
}

// For durationTo and loop, -1 keeps the movement's own setting; a loop of 1 forces looping and 0
// forces a single pass. START belongs to step 1, not 0: it is sent by the first update and not
// from inside play().
TEST_F(AnimTest, EventOrderAndCounts) {
    struct Case {
        const char* movement;
        int durationTo, loop;
        float speed;
        int steps;
        std::vector<std::pair<int, MovementEventType>> expected;
        bool playingAfter;
    };
    // A blend delays the end: "reach" completes at 4 + 2 = 6 with its default blend and at 2
    // without one. "wave" at speed 2 needs 10 / 2 = 5 updates, and "hold", with 6 frames at 30
    // fps, needs 12.
    const Case cases[] = {
        // An ending 10-frame movement completes once, exactly after its 10 frames.
        {"wave", -1, -1, 1, 30, {{1, START}, {10, COMPLETE}}, false},
        {"wave", -1, 1, 1, 25, {{1, START}, {10, LOOP}, {20, LOOP}}, true},
        {"idle", -1, -1, 1, 13, {{1, START}, {4, LOOP}, {8, LOOP}, {12, LOOP}}, true},
        {"idle", -1, 0, 1, 13, {{1, START}, {4, COMPLETE}}, false},
        {"reach", -1, -1, 1, 10, {{1, START}, {6, COMPLETE}}, false},
        {"reach", 0, -1, 1, 10, {{1, START}, {2, COMPLETE}}, false},
        {"wave", -1, -1, 2, 10, {{1, START}, {5, COMPLETE}}, false},
        {"hold", -1, -1, 1, 20, {{1, START}, {12, COMPLETE}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.movement << " blend " << c.durationTo << " loop "
                                        << c.loop << " speed " << c.speed);
        RefPtr<Armature> puppet(makePuppet());
        std::vector<Event> seen;
        int step = 0;
        ArmatureAnimation* animation = puppet->getAnimation();
        animation->setMovementEventCallFunc(
            [&](Armature* who, MovementEventType type, const std::string& name) {
                EXPECT_EQ(who, puppet.get());
                seen.push_back({step, type, name});
            });
        animation->setSpeedScale(c.speed);
        animation->play(c.movement, c.durationTo, c.loop);
        EXPECT_EQ(animation->getCurrentMovementID(), c.movement);
        // Counts with the variable the callback captured by reference; a new one declared in the
        // loop would leave step 0 in all recorded events.
        for (step = 1; step <= c.steps; ++step) {
            animation->update(kFrame);
        }
        std::vector<Event> expected;
        for (const auto& e : c.expected) {
            expected.push_back({e.first, e.second, c.movement});
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(animation->isPlaying(), c.playingAfter);
        // A finished movement stays the current one, so its name can still be asked for after
        // COMPLETE.
        EXPECT_EQ(animation->getCurrentMovementID(), c.movement);
    }
}

TEST_F(AnimTest, PauseResumeStopAndUnknownMovement) {
    RefPtr<Armature> puppet(makePuppet());
    ArmatureAnimation* animation = puppet->getAnimation();
    EXPECT_EQ(animation->getCurrentMovementID(), "");
    animation->play("wave");
    steps(puppet.get(), 3);
    animation->pause();
    steps(puppet.get(), 5);
    // The five updates during the pause must not be saved up: the index stays at 3, and two
    // updates after resume() it is 5.
    EXPECT_EQ(animation->getCurrentFrameIndex(), 3);
    animation->resume();
    steps(puppet.get(), 2);
    EXPECT_EQ(animation->getCurrentFrameIndex(), 5);

    animation->play("dance");
    // An unknown name gives one warning and leaves "wave" playing. The ASSERT guards the access to
    // warnings[0], and the count of one shows that the calls before it warned of nothing.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("dance"), std::string::npos);
    EXPECT_EQ(animation->getCurrentMovementID(), "wave");
    EXPECT_TRUE(animation->isPlaying());

    animation->stop();
    steps(puppet.get(), 20);
    EXPECT_EQ(animation->getCurrentFrameIndex(), 5);
    // Stopped at frame 5 of 10, the movement is neither moved on by later updates nor counted as
    // complete.
    EXPECT_FALSE(animation->isComplete());

    // The index follows the order of the movements in the fixture, so a movement inserted there
    // before "idle" breaks this check.
    animation->playWithIndex(1);
    EXPECT_EQ(animation->getCurrentMovementID(), "idle");
}

TEST_F(AnimTest, ForcedDisplayOutlastsKeyframes) {
    RefPtr<Armature> puppet(makePuppet());
    Bone* hat = puppet->getBone("hat");
    // "idle" shows display 0 from frame 0 and display 1 from frame 2, every 4 frames.
    puppet->getAnimation()->play("idle");
    // Two updates reach frame 2 and display 1; two more make 4 frames, which wraps to frame 0 and
    // brings display 0 back.
    steps(puppet.get(), 2);
    EXPECT_EQ(hat->getDisplayIndex(), 1);
    steps(puppet.get(), 2);
    EXPECT_EQ(hat->getDisplayIndex(), 0);

    // Unforced: holds only until the next display keyframe.
    hat->changeDisplayWithIndex(-1, false);
    // Frame 1 has no display keyframe, so the -1 set by hand survives it; the keyframe at frame 2
    // then replaces it.
    steps(puppet.get(), 1);
    EXPECT_EQ(hat->getDisplayIndex(), -1);
    steps(puppet.get(), 1);
    EXPECT_EQ(hat->getDisplayIndex(), 1);

    // Forced: stays through any number of loops.
    hat->changeDisplayWithIndex(-1, true);
    // Nine updates span more than two loops of 4 frames, so keyframes for both displays are
    // passed. Index -1 means that nothing is shown, hence the null render node.
    steps(puppet.get(), 9);
    EXPECT_EQ(hat->getDisplayIndex(), -1);
    EXPECT_EQ(hat->getDisplayRenderNode(), nullptr);
    hat->changeDisplayWithIndex(0, true);
    steps(puppet.get(), 9);
    EXPECT_EQ(hat->getDisplayIndex(), 0);
}

// A movement played from the callback sends its START in the next update, so callbacks do not
// nest: "wave" completes at 10 and "idle" starts at 11, loops at 14 after its 4 frames, and "wave"
// starts again at 15.
TEST_F(AnimTest, CallbackMayPlayAnotherMovement) {
    RefPtr<Armature> puppet(makePuppet());
    ArmatureAnimation* animation = puppet->getAnimation();
    std::vector<Event> seen;
    int step = 0;
    animation->setMovementEventCallFunc(
        [&](Armature* who, MovementEventType type, const std::string& name) {
            seen.push_back({step, type, name});
            if (type == COMPLETE && name == "wave") {
                who->getAnimation()->play("idle");
            } else if (type == LOOP && name == "idle") {
                who->getAnimation()->play("wave", 0, 0);
            }
        });
    animation->play("wave");
    for (step = 1; step <= 16; ++step) {
        animation->update(kFrame);
    }
    const std::vector<Event> expected = {
        {1, START, "wave"}, {10, COMPLETE, "wave"}, {11, START, "idle"},
        {14, LOOP, "idle"}, {15, START, "wave"},
    };
    EXPECT_EQ(seen, expected);

    // A long frame spanning several loops: once the callback plays something else, the
    // old movement's remaining loop events are dropped.
    seen.clear();
    animation->play("idle");
    step = 100;
    animation->update(kFrame);  // START
    // From frame 1, 13 more frames reach 14 and pass the loop ends at 4, 8 and 12. The callback
    // switches to "wave" at the first, so one LOOP is expected and not three.
    animation->update(13 * kFrame);
    const std::vector<Event> expectedLong = {{100, START, "idle"}, {100, LOOP, "idle"}};
    EXPECT_EQ(seen, expectedLong);
    EXPECT_EQ(animation->getCurrentMovementID(), "wave");
}

// Removing the armature in the callback can destroy it while its own update is still on the call
// stack, so the animation must not touch its members afterwards unless it keeps the armature
// alive.
TEST_F(AnimTest, CallbackMayRemoveTheArmatureWhileTheDirectorSteps) {
    struct Case {
        const char* movement;
        MovementEventType removeOn;
        float dt;
    };
    const Case cases[] = {
        {"wave", COMPLETE, kFrame},
        {"idle", LOOP, kFrame},
        {"idle", LOOP, 13 * kFrame},  // several loops in one frame: removed at the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movement);
        Director* director = Director::getInstance();
        // The director is a singleton, so a scene left by the previous case or another test would
        // be stepped along with this one.
        director->reset();
        Scene* scene = Scene::create();
        director->runWithScene(scene);
        director->step(kFrame);
        Armature* puppet = makePuppet();  // autoreleased; the scene keeps it
        scene->addChild(puppet);
        int calls = 0;
        puppet->getAnimation()->setMovementEventCallFunc(
            [&](Armature* who, MovementEventType type, const std::string&) {
                if (type == c.removeOn) {
                    // Counted before the removal: this callback belongs to the animation and may
                    // be destroyed with it, so no captured variable should be used after
                    // removeFromParent().
                    ++calls;
                    who->removeFromParent();
                }
            });
        puppet->getAnimation()->play(c.movement);
        // One short frame first, so only the scene holds the armature when it is removed.
        director->step(kFrame);
        // Twenty steps go well past the 10 frames of "wave" and the 4 of "idle"; those after the
        // removal show that no second event comes and that the director no longer steps the
        // armature.
        for (int i = 0; i < 20; ++i) {
            director->step(c.dt);
        }
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(scene->getChildren().empty());
        director->reset();
    }
}

// Nothing calls update() here: being in the running scene must be enough, and exactly one update
// must come from each director step, since nine steps may not complete "wave" and the tenth must.
TEST_F(AnimTest, RunningArmatureIsDrivenByTheDirector) {
    Director* director = Director::getInstance();
    director->reset();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    director->step(kFrame);
    Armature* puppet = makePuppet();
    scene->addChild(puppet);
    int completes = 0;
    puppet->getAnimation()->setMovementEventCallFunc(
        [&](Armature*, MovementEventType type, const std::string&) {
            completes += type == COMPLETE ? 1 : 0;
        });
    puppet->getAnimation()->play("wave");
    for (int i = 0; i < 9; ++i) {
        director->step(kFrame);
    }
    EXPECT_EQ(completes, 0);
    director->step(kFrame);
    EXPECT_EQ(completes, 1);
    for (int i = 0; i < 30; ++i) {
        director->step(kFrame);
    }
    EXPECT_EQ(completes, 1);
    // Thirty steps after the end the arm still holds the last frame's pose and does not fall back
    // to rest.
    EXPECT_NEAR(puppet->getBone("arm")->getPose().rotation, 90, 1e-3f);

    // Taken off with cleanup and put back, it animates again.
    RefPtr<Armature> keep(puppet);
    puppet->removeFromParent();
    scene->addChild(puppet);
    puppet->getAnimation()->play("wave");
    for (int i = 0; i < 10; ++i) {
        director->step(kFrame);
    }
    // The second COMPLETE shows that the callback survived the removal, and that exactly 10 steps
    // were needed again.
    EXPECT_EQ(completes, 2);
    director->reset();
}
