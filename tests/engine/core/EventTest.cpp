/*
 * Exercises the delivery of touches, wheel turns, keys, custom events and notifications. Most
 * tests run in a fixture with a running scene, whose helpers register listeners that append
 * "name.phase" to a shared log, so the order of entries is the order in which handlers ran.
 * Touches sent straight to the dispatcher are handled at once, while input given to the View waits
 * for the next step(). The log is not emptied between touches, so tests clear it before checking a
 * new round.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace eng;

namespace {

// A scene with sized nodes that log every touch event they receive.
class TouchDispatch : public kvtest::SceneTest {
protected:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    // A 100 x 100 node at (x, y) whose listener claims touches inside it.
    Node* addTarget(const std::string& name, float x, float y, int z, bool swallow,
                    Node* parent = nullptr) {
        Node* n = Node::create();
        // The name must be set before listen() runs, because listen() copies it into its handlers
        // for the log.
        n->setName(name);
        n->setContentSize(Size(100, 100));
        n->setPosition(x, y);
        (parent ? parent : scene)->addChild(n, z);
        listen(n, swallow, true);
        return n;
    }

    // Logs every question, claimed or not, while moved, ended and cancelled show up just for
    // touches this listener claimed. With claimInside false it declines everything.
    EventListenerTouchOneByOne* listen(Node* n, bool swallow, bool claimInside) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        std::string name = n->getName();
        l->onTouchBegan = [this, n, name, claimInside](Touch* t, Event*) {
            // The touch is converted to the node's own space, so the rectangle starts at zero
            // wherever the node is: a touch at (70, 70) on a node at (50, 50) is tested as (20,
            // 20).
            bool inside =
                Rect(Vec2::ZERO, n->getContentSize()).containsPoint(n->convertTouchToNodeSpace(t));
            bool claim = claimInside && inside;
            // A plus marks a claim; a minus marks a listener that was asked and declined.
            log.push_back(name + (claim ? ".began+" : ".began-"));
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    }

    // Claims or declines regardless of position, as no node is involved. Its place in the order
    // comes from the priority alone. It has no handler for moves, so these leave no entry.
    EventListenerTouchOneByOne* fixed(const std::string& name, int priority, bool claim) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + (claim ? ".began+" : ".began-"));
            return claim;
        };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
        return l;
    }

    // One whole touch with id 0. It ends at the point it moved to, so the last step has a delta of
    // zero, which the layer test relies on.
    void touch(float x, float y) {
        dispatcher()->dispatchTouchBegan(0, Vec2(x, y));
        dispatcher()->dispatchTouchMoved(0, Vec2(x + 1, y));
        dispatcher()->dispatchTouchEnded(0, Vec2(x + 1, y));
    }

    std::vector<std::string> log;
    using Log = std::vector<std::string>;
};

}  // namespace

TEST_F(TouchDispatch, TopmostClaimerWinsAndSwallowedTouchReachesNoOneElse) {
    addTarget("back", 0, 0, 0, true);
    addTarget("front", 50, 50, 1, true);
    addTarget("later-same-z", 60, 60, 0, true);  // same z as back, arrived later: above back

    touch(70, 70);  // inside all three
    // The highest z is asked first, and since it swallows, neither of the other two nodes even
    // gets a "began-" entry.
    EXPECT_EQ(log, (Log{"front.began+", "front.moved", "front.ended"}));
    log.clear();
    touch(10, 10);  // only inside back
    // Declining does not swallow, so the question travels down. "later-same-z" comes before "back"
    // because among equal z the later child lies on top.
    EXPECT_EQ(log, (Log{"front.began-", "later-same-z.began-", "back.began+", "back.moved",
                        "back.ended"}));
}

TEST_F(TouchDispatch, NonSwallowingClaimerPassesTheTouchOn) {
    addTarget("back", 0, 0, 0, true);
    addTarget("front", 0, 0, 1, false);
    touch(10, 10);
    // Each phase goes to both claimers, front first, before the next phase begins.
    EXPECT_EQ(log, (Log{"front.began+", "back.began+", "front.moved", "back.moved", "front.ended",
                        "back.ended"}));
}

TEST_F(TouchDispatch, ChildOfATopNodeIsAskedBeforeItsParentAndBelowZeroIsDrawnFirst) {
    Node* parent = addTarget("parent", 0, 0, 0, false);
    addTarget("child", 0, 0, 0, false, parent);
    addTarget("under", 0, 0, -1, false, parent);
    touch(10, 10);
    ASSERT_GE(log.size(), 3u);
    // The order is drawing order reversed: "under" with z -1 is drawn before its parent and the
    // child after it, so the child is asked first and "under" last.
    EXPECT_EQ((Log{log[0], log[1], log[2]}),
              (Log{"child.began+", "parent.began+", "under.began+"}));
}

TEST_F(TouchDispatch, FixedPrioritiesAroundTheSceneGraph) {
    addTarget("node", 0, 0, 0, false);
    fixed("after2", 2, false);
    fixed("before", -5, false);
    fixed("after1", 1, false);
    fixed("before-later", -5, false);
    dispatcher()->dispatchTouchBegan(0, Vec2(10, 10));
    // Negative priorities come before the scene graph and positive ones after it, in rising order
    // however they were added: 1 before 2. The two listeners at -5 keep the order in which they
    // were registered.
    EXPECT_EQ(log, (Log{"before.began-", "before-later.began-", "node.began+", "after1.began-",
                        "after2.began-"}));
}

TEST_F(TouchDispatch, RemovingAListenerInsideItsOwnHandler) {
    Node* n = addTarget("node", 0, 0, 0, false);
    auto* self = EventListenerTouchOneByOne::create();
    int calls = 0;
    // It claims the touch after removing itself. The removal must win, so the counter stays at 1
    // through the second touch as well.
    self->onTouchBegan = [&](Touch*, Event*) {
        ++calls;
        dispatcher()->removeEventListener(self);
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(self, -1);
    // Another listener added during the dispatch only hears the next touch.
    auto* late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("late.began");
        return false;
    };
    n->setUserObject(late);
    auto* adder = EventListenerTouchOneByOne::create();
    // The check for registration keeps the second touch from adding the same listener again.
    adder->onTouchBegan = [&](Touch*, Event*) {
        if (!late->isRegistered()) {
            dispatcher()->addEventListenerWithFixedPriority(late, 10);
        }
        return false;
    };
    // Priority -2 runs before all others, so "late" is already registered while this touch still
    // has listeners to visit, and must nevertheless be left out of it.
    dispatcher()->addEventListenerWithFixedPriority(adder, -2);

    touch(10, 10);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(self->isRegistered());
    EXPECT_EQ(log, (Log{"node.began+", "node.moved", "node.ended"}));
    log.clear();
    touch(10, 10);
    EXPECT_EQ(calls, 1);
    // Now "late" is heard, and after the node, since its priority 10 lies behind the scene graph.
    EXPECT_EQ(log, (Log{"node.began+", "late.began", "node.moved", "node.ended"}));
}

TEST_F(TouchDispatch, ListenersHearOnlyWhileTheirNodeRunsAndIsNotPaused) {
    Node* n = addTarget("node", 0, 0, 0, true);
    n->pause();
    touch(10, 10);
    EXPECT_TRUE(log.empty());
    n->resume();
    // Removal drops the parent's reference. This one keeps the node alive until it is added again,
    // and the release() below balances it.
    n->retain();
    n->removeFromParent();
    touch(10, 10);
    EXPECT_TRUE(log.empty());
    scene->addChild(n);  // listeners survive removal and come back with the node
    touch(10, 10);
    EXPECT_EQ(log.front(), "node.began+");
    n->release();

    // A pushed scene hides the one below.
    log.clear();
    Director::getInstance()->pushScene(Scene::create());
    // The step lets the pushed scene take over before the touch is sent.
    step();
    touch(10, 10);
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatch, CancelAllTouchesGoesToClaimersOnly) {
    addTarget("a", 0, 0, 0, false);
    addTarget("b", 500, 500, 0, false);
    // The point lies inside "a" and far from "b" at (500, 500), so "b" is asked but declines, and
    // later hears no cancel.
    dispatcher()->dispatchTouchBegan(3, Vec2(10, 10));
    log.clear();
    dispatcher()->cancelAllTouches();
    EXPECT_EQ(log, (Log{"a.cancelled"}));
    log.clear();
    // The lift of a finger whose touch was cancelled finds nothing to end and must not reach "a" a
    // second time.
    dispatcher()->dispatchTouchEnded(3, Vec2(10, 10));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);
}

TEST_F(TouchDispatch, ViewConvertsFramePixelsAndQueuesUntilTheNextStep) {
    View* view = Director::getInstance()->getView();
    view->setFrameSize(1920, 1080);
    // 1080 / 640 = 1.6875, so dividing the width by the same number gives both axes one scale and
    // nothing is cropped in this first part.
    view->setDesignResolutionSize(1920 / 1.6875f, 640, ResolutionPolicy::NO_BORDER);
    Node* n = addTarget("node", 0, 0, 0, true);
    Vec2 got;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        got = t->getLocation();
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, -1);
    (void)n;
    // Frame y grows downwards and design y upwards, so the bottom edge 1080 becomes 0.
    view->handleTouchBegin(0, 0, 1080);  // bottom-left pixel
    EXPECT_TRUE(log.empty());
    step();
    EXPECT_NEAR(got.x, 0, 1e-3);
    EXPECT_NEAR(got.y, 0, 1e-3);
    // Both the move and the end wait in the queue; a single step delivers them in order.
    view->handleTouchMove(0, 960, 540);
    view->handleTouchEnd(0, 960, 540);
    step();
    EXPECT_EQ(log, (Log{"node.began+", "node.moved", "node.ended"}));

    // NO_BORDER crops: a 4:3 design on a 16:9 frame scales by width and hides top and bottom.
    view->setDesignResolutionSize(960, 720, ResolutionPolicy::NO_BORDER);
    // The larger of the two ratios wins: 1920 / 960 = 2 against 1080 / 720 = 1.5.
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.f);
    // At scale 2 the frame shows 1080 / 2 = 540 of the 720 design units. The 180 hidden ones are
    // split evenly, which puts the visible origin at y = 90.
    EXPECT_NEAR(view->getVisibleSize().height, 540, 1e-3);
    EXPECT_NEAR(view->getVisibleOrigin().y, 90, 1e-3);
    Vec2 d = view->frameToDesign(0, 0);
    EXPECT_NEAR(d.x, 0, 1e-3);
    // The top-left pixel is the upper edge of the visible part: 90 + 540 = 630.
    EXPECT_NEAR(d.y, 630, 1e-3);
}

TEST_F(TouchDispatch, CarriedTouchesMoveOnByTheFingersOwnStepOnly) {
    View* view = Director::getInstance()->getView();
    view->setFrameSize(960, 640);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    struct Seen {
        Vec2 location, delta, start;
    };
    std::vector<Seen> seen;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back({t->getLocation(), t->getDelta(), t->getStartLocation()});
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    dispatcher()->dispatchTouchBegan(0, Vec2(100, 100));
    // Delivered at once, so this is seen[0]; the touch now stands at (110, 100).
    dispatcher()->dispatchTouchMoved(0, Vec2(110, 100));
    // The world moves by (40, -20) under the finger; a move queued before it goes along.
    view->handleTouchMove(0, 120, 540);  // design (120, 100)
    // Shifts the touch the dispatcher already knows: its location becomes (150, 80) and its start
    // (140, 80).
    dispatcher()->carryActiveTouches(Vec2(40, -20));
    // The waiting move needs the same shift, from (120, 100) to (160, 80). Were just one of the
    // two carried, the next delta would include the world's movement.
    view->carryQueuedTouches(Vec2(40, -20));
    step();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].location, Vec2(160, 80));
    // (160, 80) minus the carried (150, 80) leaves (10, 0), the finger's own step.
    EXPECT_EQ(seen[1].delta, Vec2(10, 0));
    EXPECT_EQ(seen[1].start, Vec2(140, 80));
    dispatcher()->dispatchTouchEnded(0, Vec2(160, 80));
}

TEST_F(TouchDispatch, WheelTurnsGoTopmostFirstUntilOneStopsThem) {
    View* view = Director::getInstance()->getView();
    view->setFrameSize(960, 640);
    // Half the frame size gives a scale of 2, so the wheel position (100, 640) below arrives as
    // (50, 0).
    view->setDesignResolutionSize(480, 320, ResolutionPolicy::NO_BORDER);
    Node* below = Node::create();
    Node* above = Node::create();
    scene->addChild(below, 0);
    scene->addChild(above, 1);
    struct Heard {
        std::string who;
        Vec2 at;
        float dy;
    };
    std::vector<Heard> heard;
    auto wheelOn = [&](Node* n, const std::string& who, bool stop) {
        auto* l = EventListenerMouse::create();
        // The name and the stop flag are captured by value, because the handler outlives this call
        // and its parameters.
        l->onMouseScroll = [&heard, who, stop](EventMouse* e) {
            heard.push_back({who, e->getLocation(), e->getScrollY()});
            if (stop) {
                e->stopPropagation();
            }
        };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        return l;
    };
    wheelOn(below, "below", false);
    EventListenerMouse* top = wheelOn(above, "above", false);

    // Frame pixels (y down) become design units (y up), at the next step.
    view->handleMouseScroll(100, 640, 0, -2);
    EXPECT_TRUE(heard.empty());
    step();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].who, "above");
    EXPECT_EQ(heard[1].who, "below");
    EXPECT_NEAR(heard[0].at.x, 50, 1e-3);
    EXPECT_NEAR(heard[0].at.y, 0, 1e-3);
    // The scroll amount is passed on as it is; the scale and the flipped y apply to the position
    // alone.
    EXPECT_FLOAT_EQ(heard[0].dy, -2);

    // A listener that used the turn keeps it from the ones beneath.
    dispatcher()->removeEventListener(top);
    // The node stays the same and gets a new listener that stops the turn, so the missing "below"
    // entry can be put down to the stop.
    wheelOn(above, "above", true);
    heard.clear();
    // Sent straight to the dispatcher, so no step is needed.
    dispatcher()->dispatchMouseScroll(Vec2(1, 1), 0, 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].who, "above");

    // Touch and key listeners never hear wheel turns, and a wheel listener needs a handler.
    auto* empty = EventListenerMouse::create();
    size_t before = dispatcher()->getListenerCount();
    dispatcher()->addEventListenerWithFixedPriority(empty, 1);
    // An unchanged count shows that a mouse listener without a handler is refused at registration.
    EXPECT_EQ(dispatcher()->getListenerCount(), before);
}

TEST(KeyboardAndCustom, BackKeyIsSixAndListenersRunInPriorityOrder) {
    EXPECT_EQ(static_cast<int>(EventKeyboard::KeyCode::KEY_BACK), 6);
    // This test has no fixture, so it resets the shared director itself, here and again at the
    // end.
    Director::getInstance()->reset();
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    std::vector<std::string> log;
    auto* k1 = EventListenerKeyboard::create();
    k1->onKeyReleased = [&](EventKeyboard::KeyCode c, Event*) {
        log.push_back("k1:" + std::to_string(int(c)));
    };
    auto* k2 = EventListenerKeyboard::create();
    k2->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { log.push_back("k2"); };
    d->addEventListenerWithFixedPriority(k1, 1);
    d->addEventListenerWithFixedPriority(k2, -1);
    // The press leaves no trace because both listeners set just the release handler; the two log
    // entries come from the next line.
    d->dispatchKeyboard(EventKeyboard::KeyCode::KEY_BACK, true);
    d->dispatchKeyboard(EventKeyboard::KeyCode::KEY_BACK, false);
    EXPECT_EQ(log, (std::vector<std::string>{"k2", "k1:6"}));

    int got = 0;
    d->addCustomEventListener("ping",
                              [&](EventCustom* e) { got += *static_cast<int*>(e->getUserData()); });
    int payload = 5;
    // The event carries a bare pointer to a local variable, and the handler must cast it back to
    // the type that was sent.
    d->dispatchCustomEvent("ping", &payload);
    d->dispatchCustomEvent("pong", &payload);
    // 5 and not 10: "pong" carries the same payload but has no listener under that name.
    EXPECT_EQ(got, 5);
    Director::getInstance()->reset();
}

// A handler that stops propagation keeps the event from every listener after it, whatever
// kind of event it is; the next event goes round again.
TEST_F(TouchDispatch, StopPropagationEndsTheRoundForEveryKindOfEvent) {
    auto* first = EventListenerTouchOneByOne::create();
    // Swallowing is switched off so that stopPropagation() alone can be what keeps the touch from
    // "second".
    first->setSwallowTouches(false);
    first->onTouchBegan = [&](Touch*, Event* e) {
        log.push_back("first");
        e->stopPropagation();
        return true;
    };
    first->onTouchEnded = [&](Touch*, Event*) { log.push_back("first.ended"); };
    dispatcher()->addEventListenerWithFixedPriority(first, -2);
    fixed("second", -1, true);
    auto* keyStopper = EventListenerKeyboard::create();
    keyStopper->onKeyReleased = [&](EventKeyboard::KeyCode, Event* e) {
        log.push_back("key1");
        e->stopPropagation();
    };
    auto* keyLater = EventListenerKeyboard::create();
    keyLater->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { log.push_back("key2"); };
    dispatcher()->addEventListenerWithFixedPriority(keyStopper, 1);
    dispatcher()->addEventListenerWithFixedPriority(keyLater, 2);
    int custom = 0;
    auto* customStopper = dispatcher()->addCustomEventListener("bath", [&](EventCustom* e) {
        ++custom;
        e->stopPropagation();
    });
    dispatcher()->addCustomEventListener("bath", [&](EventCustom*) { custom += 10; });

    // The second round shows that a stop belongs to one event and does not linger for the next.
    for (int round = 0; round < 2; ++round) {
        dispatcher()->dispatchTouchBegan(0, Vec2(10, 10));
        dispatcher()->dispatchTouchEnded(0, Vec2(10, 10));
        dispatcher()->dispatchKeyboard(EventKeyboard::KeyCode::KEY_BACK, false);
        dispatcher()->dispatchCustomEvent("bath");
    }
    // "first" still gets its end: stopping the round does not undo its own claim. "second" would
    // claim if asked, so its absence shows it was not.
    EXPECT_EQ(log, (Log{"first", "first.ended", "key1", "first", "first.ended", "key1"}));
    // One per round. Had the other "bath" listener been reached, each round would have added 10
    // more.
    EXPECT_EQ(custom, 2);
    dispatcher()->removeEventListener(customStopper);
    dispatcher()->dispatchCustomEvent("bath");
    // With the stopper removed the other listener is reached at last: 2 + 10.
    EXPECT_EQ(custom, 12);
}

TEST(Notifications, ObserversBySenderAndRemovalDuringPost) {
    NotificationCenter* nc = NotificationCenter::getInstance();
    nc->reset();
    int a = 0, b = 0, c = 0;
    // These have no values; their addresses merely identify the observers.
    int ta, tb, tc;
    RefPtr<Node> sender = Node::create();
    nc->addObserver(
        &ta,
        [&](Ref*) {
            ++a;
            // Runs while "n" is being posted, before the second observer has had its turn. That
            // observer must then be skipped in the same post, which is why b ends at 0.
            nc->removeObserver(&tb, "n");
        },
        "n");
    nc->addObserver(
        &tb, [&](Ref*) { ++b; }, "n");
    nc->addObserver(
        &tc, [&](Ref*) { ++c; }, "n", sender.get());
    // The third observer is bound to a sender, so this post without one passes it by; the next
    // post brings c to 1.
    nc->postNotification("n", nullptr);
    nc->postNotification("n", sender.get());
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 1);
    // The result is the number of registrations removed for that target.
    EXPECT_EQ(nc->removeAllObservers(&ta), 1);
    nc->reset();
}

namespace {
class TouchLayer : public Layer {
public:
    KV_CREATE_FUNC(TouchLayer)
    bool onTouchBegan(Touch* t, Event*) override {
        seen.push_back("began");
        // Claims the left strip of the scene, so a touch at x = 10 is taken and one at x = 200 is
        // declined.
        return t->getLocation().x < 100;
    }
    void onTouchEnded(Touch* t, Event*) override {
        seen.push_back("ended " + std::to_string(int(t->getDelta().x)));
    }
    std::vector<std::string> seen;
};
}  // namespace

TEST_F(TouchDispatch, LayerTouchConveniencesSwallowByDefault) {
    addTarget("below", 0, 0, 0, false);
    auto* layer = TouchLayer::create();
    scene->addChild(layer, 1);
    EXPECT_EQ(layer->getContentSize(), Director::getInstance()->getVisibleSize());
    layer->setTouchEnabled(true);
    touch(10, 10);
    // The delta is 0 because touch() ends where its move left off.
    EXPECT_EQ(layer->seen, (Log{"began", "ended 0"}));
    EXPECT_TRUE(log.empty());
    touch(200, 10);  // declined: passes on
    // "below" is asked this time but is just 100 wide, so it declines the touch at x = 200 too.
    EXPECT_EQ(log.front(), "below.began-");
    layer->setTouchEnabled(false);
    layer->seen.clear();
    touch(10, 10);
    EXPECT_TRUE(layer->seen.empty());
}

TEST_F(TouchDispatch, TouchCancelledFromInsideItsBeganHandlerIsNotClaimed) {
    addTarget("low", 0, 0, 0, false);
    Node* top = Node::create();
    top->setContentSize(Size(100, 100));
    scene->addChild(top, 1);
    // Limits the cancelling to the first touch; on the second one the handler simply declines.
    bool cancelNext = true;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top.began");
        if (cancelNext) {
            cancelNext = false;
            dispatcher()->cancelAllTouches();
            // Claims a touch that its own call has just ended. The dispatcher must disregard this
            // answer, or the touch would be held with no end to come.
            return true;
        }
        return false;
    };
    l->onTouchEnded = [this](Touch*, Event*) { log.push_back("top.ended"); };
    l->onTouchCancelled = [this](Touch*, Event*) { log.push_back("top.cancelled"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, top);

    // The cancelled touch is over: no one below is asked and no one holds it.
    dispatcher()->dispatchTouchBegan(0, Vec2(10, 10));
    // There is no "top.cancelled" either, since the touch had not yet been claimed when everything
    // was cancelled.
    EXPECT_EQ(log, (Log{"top.began"}));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);

    // The next touch with the same id goes to whoever claims it, not to the old claimer.
    log.clear();
    touch(10, 10);
    EXPECT_EQ(log, (Log{"top.began", "low.began+", "low.moved", "low.ended"}));
}

namespace {

// A tool lying on a tray; in one touch phase its handler takes the whole tray away (the last
// reference to both) and then goes on using its own members.
class TrayTool : public Node {
public:
    // The counter lives in the caller, so the test can still read it once the tool is gone.
    static TrayTool* create(EventTouch::EventCode removeIn, int* alive) {
        auto* tool = new TrayTool(removeIn, alive);
        tool->init();
        tool->autorelease();
        return tool;
    }
    ~TrayTool() override { --*_alive; }

    // The base call comes first, then the listener is tied to this node. It would be registered
    // again on each entry; the test enters each tool once.
    void onEnter() override {
        Node::onEnter();
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            phase(EventTouch::EventCode::BEGAN);
            return true;
        };
        l->onTouchMoved = [this](Touch*, Event*) { phase(EventTouch::EventCode::MOVED); };
        l->onTouchEnded = [this](Touch*, Event*) { phase(EventTouch::EventCode::ENDED); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l,
                                                                                              this);
    }

    std::vector<std::string> heard;

private:
    TrayTool(EventTouch::EventCode removeIn, int* alive) : _removeIn(removeIn), _alive(alive) {
        ++*_alive;
    }
    // Called from each handler. The write to heard comes after the removal on purpose: it is valid
    // only if the dispatcher keeps the node alive until the handler returns.
    void phase(EventTouch::EventCode code) {
        // The parent check prevents a null dereference when the tool is no longer on a tray.
        if (code == _removeIn && getParent()) {
            getParent()->removeFromParent();  // the tray and this tool go with it
        }
        heard.push_back(std::to_string(static_cast<int>(code)));  // still this tool's member
    }

    EventTouch::EventCode _removeIn;
    int* _alive;
};

}  // namespace

TEST_F(TouchDispatch, AHandlerThatRemovesItsOwnNodesTrayIsSafeInEveryPhase) {
    for (auto phase : {EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED,
                       EventTouch::EventCode::ENDED}) {
        int alive = 0;
        {
            Node* tray = Node::create();
            TrayTool* tool = TrayTool::create(phase, &alive);
            tool->setContentSize(Size(100, 100));
            tray->addChild(tool);
            scene->addChild(tray);
            step();  // drains the pool: the scene holds the only reference to the tray
        }
        // Proves that the tool survived the pool drain; otherwise the zero below would say nothing
        // about the touch.
        ASSERT_EQ(alive, 1);
        // All three phases are sent whichever one removes the tray, so those after the removal
        // must cope with a claimer that is gone.
        dispatcher()->dispatchTouchBegan(0, Vec2(10, 10));
        dispatcher()->dispatchTouchMoved(0, Vec2(11, 10));
        dispatcher()->dispatchTouchEnded(0, Vec2(11, 10));
        // Checked without another step, so any reference held for the handler's sake must already
        // be dropped, not left to a later pool drain.
        EXPECT_EQ(alive, 0) << static_cast<int>(phase);
        EXPECT_TRUE(scene->getChildren().empty());
        // Nothing is left claimed: the next touch reaches no removed listener.
        dispatcher()->dispatchTouchBegan(0, Vec2(10, 10));
        dispatcher()->dispatchTouchEnded(0, Vec2(10, 10));
    }
}
