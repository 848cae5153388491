/*
 * Tests the node tree: coordinate conversion, child order, lookup and removal, ownership, the
 * enter, exit and cleanup hooks, and drawing. Tests on detached trees reset the shared director
 * first and hold their root in a RefPtr, because a node from create() belongs to the autorelease
 * pool until something retains it. The lifecycle tests attach nodes to the fixture's scene
 * instead. Their hooks append to one shared log, and comparing that log with a fixed list checks
 * the order of calls through the whole tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestSupport.h"

using namespace eng;

// The render module owns the real Renderer; this test only needs something to pass along.
namespace eng {
// Completes the type that draw and visit take by reference. It must not be linked into one program
// with the real class, as two differing definitions of the same class break the one-definition
// rule.
class Renderer {
public:
    virtual ~Renderer() = default;
};
}  // namespace eng

namespace {

class RecordingNode : public Node {
public:
    // The result is autoreleased, so the caller must add it to a parent or retain it before the
    // pool is cleared. The hooks use the log pointer unchecked, so the log must outlive the node.
    static RecordingNode* make(const std::string& name, std::vector<std::string>* log) {
        auto* n = new RecordingNode();
        n->init();
        n->autorelease();
        n->setName(name);
        n->_log = log;
        return n;
    }
    void onEnter() override {
        _log->push_back(getName() + ".enter-before");
        // The base call enters the children, so their entries land between this node's two.
        Node::onEnter();
        _log->push_back(getName() + ".enter-after");
    }
    void onExit() override {
        // Logged ahead of the base call, which passes the exit on to the children, so a parent
        // appears before them.
        _log->push_back(getName() + ".exit");
        Node::onExit();
    }
    void cleanup() override {
        _log->push_back(getName() + ".cleanup");
        Node::cleanup();
    }
    void draw(Renderer&, const AffineTransform&, const RenderState& state) override {
        _log->push_back(getName() + ".draw");
        // Keeps what visit handed down, so a test can see the state after the parents' opacity and
        // colour were applied or left out.
        lastOpacity = state.opacity;
        lastColor = state.color;
    }
    // Lies outside the 0 to 1 range, so a node that was not drawn stands out.
    float lastOpacity = -1.f;
    Color3B lastColor;

private:
    std::vector<std::string>* _log = nullptr;
};

void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3) << "x";
    EXPECT_NEAR(a.y, b.y, 1e-3) << "y";
}

}  // namespace

TEST(NodeConversion, ThroughRotatedAndScaledParents) {
    Director::getInstance()->reset();
    RefPtr<Node> root = Node::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    root->addChild(parent);
    parent->addChild(child);

    parent->setPosition(100, 50);
    parent->setRotation(90);  // clockwise: local +x points down
    parent->setScale(2.f);
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    // Scaling x alone, beneath a rotated parent, shows up a wrong order of scale and rotation.
    child->setScaleX(3.f);

    // child's anchor sits at parent-local (10, 0) -> rotated 90 cw and scaled 2 -> (0, -20).
    expectNear(child->convertToWorldSpaceAR(Vec2::ZERO), Vec2(100, 30));
    // content (0,0) is anchor - (5*3, 10) in parent space = (-5, -10); -> rotated/scaled.
    expectNear(child->convertToWorldSpace(Vec2::ZERO), Vec2(100 - 20, 50 - (-5) * 2));
    const Vec2 probes[] = {{0, 0}, {10, 20}, {3.5f, -7}, {-100, 42}};
    // Checks the inverse by two routes, the convert methods and the exposed transforms, with
    // points inside and outside the content.
    for (const Vec2& p : probes) {
        expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
        expectNear(
            child->getWorldToNodeTransform().apply(child->getNodeToWorldTransform().apply(p)), p);
    }
    // Bounding box in parent space: width 30 (scaled), height 20, centred on (10, 0).
    Rect bb = child->getBoundingBox();
    // Left is 10 - 0.5 * 30 = -5 and bottom is 0 - 0.5 * 20 = -10. The parent's own rotation and
    // scale play no part.
    EXPECT_TRUE(bb.equals(Rect(-5, -10, 30, 20))) << bb.origin.x << "," << bb.origin.y;
}

TEST(NodeConversion, IgnoreAnchorPointPlacesBottomLeft) {
    Director::getInstance()->reset();
    RefPtr<Node> n = Node::create();
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 100);
    // The anchor is the centre, so the corner is at (100 - 20, 100 - 10).
    EXPECT_TRUE(n->getBoundingBox().equals(Rect(80, 90, 40, 20)));
    n->ignoreAnchorPointForPosition(true);
    EXPECT_TRUE(n->getBoundingBox().equals(Rect(100, 100, 40, 20)));
    // Rotation still turns around the anchor.
    n->setRotation(180);
    // A half turn around the centre (120, 110) maps the box onto itself. Turning around the corner
    // would have moved it to (60, 80).
    EXPECT_TRUE(n->getBoundingBox().equals(Rect(100, 100, 40, 20)));
}

TEST(NodeTree, ChildrenByZOrderThenArrival) {
    Director::getInstance()->reset();
    RefPtr<Node> root = Node::create();
    struct Add {
        const char* name;
        int z;
    } adds[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 5}, {"e", -1}, {"f", 0}};
    for (const Add& a : adds) {
        Node* n = Node::create();
        root->addChild(n, a.z, a.name);
    }
    auto names = [&] {
        std::string s;
        for (Node* c : root->getChildren()) {
            s += c->getName();
        }
        return s;
    };
    // b and e share z -1, then a, c and f share 0, then d has 5; equals keep the order in which
    // they were added.
    EXPECT_EQ(names(), "beacfd");
    // Reordering to the same z makes it arrive again: behind its new peers.
    root->reorderChild(root->getChildByName("a"), 0);
    EXPECT_EQ(names(), "becfad");
    root->getChildByName("d")->setLocalZOrder(-2);
    EXPECT_EQ(names(), "dbecfa");
}

TEST(NodeTree, LookupAndRemoveWithOrWithoutCleanup) {
    Director::getInstance()->reset();
    RefPtr<Node> root = Node::create();
    Node* tagged = Node::create();
    root->addChild(tagged, 0, 7);
    // Held here so that removal from the root does not destroy it and its state can still be
    // checked.
    RefPtr<Node> kept = Node::create();
    root->addChild(kept.get(), 1, std::string("kept"));
    EXPECT_EQ(root->getChildByTag(7), tagged);
    EXPECT_EQ(root->getChildByName("kept"), kept.get());
    EXPECT_EQ(root->getChildByTag(99), nullptr);

    kept->runAction(DelayTime::create(10));
    kept->scheduleOnce([](float) {}, 5.f, "later");
    // Passing false detaches the node but keeps its action and timer, so it can be added again and
    // carry on.
    root->removeChild(kept.get(), false);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(kept->isScheduled("later"));

    root->addChild(kept.get());
    kept->removeFromParent();  // cleanup
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(kept->isScheduled("later"));
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST(NodeTree, UserObjectIsRetained) {
    Director::getInstance()->reset();
    RefPtr<Node> n = Node::create();
    Node* obj = Node::create();
    n->setUserObject(obj);
    AutoreleasePool::getInstance()->clear();
    // Clearing the pool drops the reference from creation; the one left is held by n.
    EXPECT_EQ(obj->getReferenceCount(), 1u);
    EXPECT_EQ(n->getUserObject(), obj);
}

// The log outlives the scene: TearDown's reset still makes the nodes exit.
class NodeLifecycle : public kvtest::SceneTest {
protected:
    std::vector<std::string> log;
};

TEST_F(NodeLifecycle, EnterExitCleanupOrder) {
    auto* layer = RecordingNode::make("layer", &log);
    // Built before it joins the scene, so no hook runs until the whole subtree enters at once. b
    // has z -1 and therefore enters before a, although it is added later.
    layer->addChild(RecordingNode::make("a", &log));
    layer->addChild(RecordingNode::make("b", &log), -1);
    scene->addChild(layer);
    EXPECT_EQ(log,
              (std::vector<std::string>{"layer.enter-before", "b.enter-before", "b.enter-after",
                                        "a.enter-before", "a.enter-after", "layer.enter-after"}));
    EXPECT_TRUE(layer->isRunning());
    log.clear();
    // Removal drops the parent's reference, and the layer is still inspected afterwards. The
    // release at the end matches this.
    layer->retain();
    layer->removeFromParent();
    // The whole subtree exits before cleanup starts, and both passes go from parent to children.
    EXPECT_EQ(log, (std::vector<std::string>{"layer.exit", "b.exit", "a.exit", "layer.cleanup",
                                             "b.cleanup", "a.cleanup"}));
    EXPECT_FALSE(layer->isRunning());
    EXPECT_FALSE(layer->getChildByName("a")->isRunning());
    layer->release();
}

TEST_F(NodeLifecycle, VisitDrawsInOrderSkipsHiddenAndCascades) {
    auto* parent = RecordingNode::make("p", &log);
    auto* below = RecordingNode::make("below", &log);
    auto* above = RecordingNode::make("above", &log);
    auto* hidden = RecordingNode::make("hidden", &log);
    hidden->addChild(RecordingNode::make("under-hidden", &log));
    parent->addChild(above, 1);
    parent->addChild(below, -1);
    parent->addChild(hidden, 2);
    hidden->setVisible(false);
    scene->addChild(parent);

    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    above->setOpacity(128);

    Renderer r;
    // Drops the enter entries that addChild produced.
    log.clear();
    scene->visit(r, AffineTransform::IDENTITY, RenderState());
    // Children with negative z are drawn before their parent, the others after it. Hiding a node
    // also leaves out its subtree.
    EXPECT_EQ(log, (std::vector<std::string>{"below.draw", "p.draw", "above.draw"}));
    EXPECT_NEAR(above->lastOpacity, 128 / 255.f, 1e-3);  // no cascade by default
    EXPECT_EQ(above->lastColor, Color3B::WHITE);

    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    scene->visit(r, AffineTransform::IDENTITY, RenderState());
    // 128/255 squared is about 0.252, which as a byte is 64.
    EXPECT_NEAR(above->lastOpacity, (128 / 255.f) * (128 / 255.f), 1e-3);
    EXPECT_EQ(above->lastColor, Color3B(255, 0, 0));
    EXPECT_EQ(above->getDisplayedOpacity(), 64);
    EXPECT_EQ(above->getDisplayedColor(), Color3B(255, 0, 0));
}

namespace {
// Takes itself out of its parent when it leaves the stage.
class SelfRemovingNode : public Node {
public:
    static SelfRemovingNode* make(int* exits, bool clearParent) {
        auto* n = new SelfRemovingNode();
        n->init();
        n->autorelease();
        n->_exits = exits;
        n->_clearParent = clearParent;
        return n;
    }
    void onExit() override {
        // Counted before the removal below, so a second exit caused by that removal would show in
        // the count.
        ++*_exits;
        if (_clearParent) {
            // Needs the parent link to be intact while the hook runs.
            getParent()->removeAllChildren();
        } else {
            removeFromParent();
        }
        Node::onExit();
    }

private:
    int* _exits = nullptr;
    bool _clearParent = false;
};
}  // namespace

TEST_F(NodeLifecycle, NodeRemovingItselfDuringItsOwnExitLeavesOnce) {
    for (bool clearParent : {false, true}) {
        SCOPED_TRACE(clearParent ? "parent cleared from the hook" : "removes itself");
        int exits = 0;
        auto* n = SelfRemovingNode::make(&exits, clearParent);
        // This sibling tells the two cases apart: it survives when n removes just itself and goes
        // when the parent is cleared.
        scene->addChild(Node::create());
        scene->addChild(n);
        // Both the inner and the outer removal work on n while its own onExit is running, so this
        // reference keeps it alive through the hook and the checks.
        n->retain();
        scene->removeChild(n, true);
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(n->getParent(), nullptr);
        EXPECT_EQ(scene->getChildren().size(), clearParent ? 0u : 1u);
        n->release();
        // Removes the sibling left by the first pass, since the second one counts the children
        // again.
        scene->removeAllChildren();
    }
}
