// Building armatures: bone lookup, display switching, bounding boxes and the world
// rectangles of bone displays under moved, scaled, rotated and flipped armatures.

#include "AnimTestSupport.h"

#include "engine/core/RefPtr.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Sprite.h"

using namespace eng;

namespace {

// Builds puppets from the fixture armature and compares their geometry, display nodes and drawn
// pixels with numbers worked out by hand. Most checks go from the armature to a bone by name, then
// to the node of its current display, whose transform chain leads through the bone and the
// armature to the world. The rest pose fixes the numbers used throughout: the hand picture is 8 x
// 8 and centred on (20, 30) in armature space. Coordinates are compared within 0.001, since
// rotation and scaling leave small float errors.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.origin.x, x, 1e-3f);
    EXPECT_NEAR(r.origin.y, y, 1e-3f);
    EXPECT_NEAR(r.size.width, w, 1e-3f);
    EXPECT_NEAR(r.size.height, h, 1e-3f);
}

// Takes the display's own box from (0, 0) to its content size through every parent transform. The
// size read from the result is the world size, while getContentSize() stays local.
Rect worldRect(Node* display) {
    const Size& s = display->getContentSize();
    return display->getNodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

}  // namespace

TEST_F(AnimTest, BonesAreFoundByNameAndKnowTheirParents) {
    RefPtr<Armature> puppet(makePuppet());
    EXPECT_EQ(puppet->getName(), "puppet");
    EXPECT_EQ(puppet->getBones().size(), 4u);
    Bone* hand = puppet->getBone("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getName(), "hand");
    EXPECT_EQ(hand->getParentBone(), puppet->getBone("arm"));
    // The two parents differ: as a node every bone hangs directly under the armature, while the
    // bone hierarchy is kept apart and read with getParentBone(). This lets bones be drawn in an
    // order that ignores the hierarchy.
    EXPECT_EQ(hand->getParent(), puppet.get());
    EXPECT_EQ(hand->getArmature(), puppet.get());
    EXPECT_EQ(puppet->getBone("body")->getParentBone(), nullptr);
    EXPECT_TRUE(warnings.empty());

    EXPECT_EQ(puppet->getBone("tail"), nullptr);
    EXPECT_EQ(Armature::create("nobody"), nullptr);
    // Both failed lookups return null and log one line each, in the order they were made.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("tail"), std::string::npos);
    EXPECT_NE(warnings[1].find("nobody"), std::string::npos);

    // Bones draw in z order whatever their place in the hierarchy.
    const auto& children = puppet->getChildren();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children.front()->getName(), "body");
    EXPECT_EQ(children.back()->getName(), "hat");
}

TEST_F(AnimTest, DisplaySwitchingShowsHidesAndRejectsBadIndices) {
    RefPtr<Armature> puppet(makePuppet());
    Bone* hat = puppet->getBone("hat");
    ASSERT_EQ(hat->getDisplayCount(), 3);
    // Kept to compare at the end, after the display has been switched away and back.
    Node* hatPicture = hat->getDisplayRenderNode();
    ASSERT_NE(hatPicture, nullptr);
    EXPECT_EQ(hatPicture->getContentSize(), Size(12, 6));

    struct Case {
        int index;
        int expectIndex;
        float expectWidth;  // 0: no render node
        size_t warnings;
    };
    // The rows run in order on the same hat, so each starts from the state the one before left.
    // The last two expect index 0 and width 12 because the fourth row went back to the hat; moving
    // a row changes what the bad indices should leave in place.
    const Case cases[] = {
        {1, 1, 4, 0},    // the eye picture
        {-1, -1, 0, 0},  // hidden
        {2, 2, 0, 0},    // empty display
        {0, 0, 12, 0},   // back to the hat
        {3, 0, 12, 1},   // out of range: unchanged
        {-2, 0, 12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        warnings.clear();
        hat->changeDisplayWithIndex(c.index, false);
        EXPECT_EQ(hat->getDisplayIndex(), c.expectIndex);
        Node* node = hat->getDisplayRenderNode();
        if (c.expectWidth == 0) {
            EXPECT_EQ(node, nullptr);
        } else {
            ASSERT_NE(node, nullptr);
            EXPECT_TRUE(node->isVisible());
            EXPECT_EQ(node->getContentSize().width, c.expectWidth);
        }
        EXPECT_EQ(warnings.size(), c.warnings);
        // Only the current display is ever drawn.
        int shown = 0;
        for (Node* child : hat->getChildren()) {
            shown += child->isVisible() ? 1 : 0;
        }
        // The bone may keep nodes of other displays as children, so visible ones are counted: one
        // when a display is shown, none for the hidden and the empty case.
        EXPECT_EQ(shown, node ? 1 : 0);
    }
    // The display keeps its node, so a picture put into it stays.
    EXPECT_EQ(hat->getDisplayRenderNode(), hatPicture);
}

TEST_F(AnimTest, ReplacedPictureStaysWithItsDisplay) {
    RefPtr<Armature> puppet(makePuppet());
    Bone* hat = puppet->getBone("hat");
    auto* sprite = dynamic_cast<Sprite*>(hat->getDisplayRenderNode());
    ASSERT_NE(sprite, nullptr);
    Sprite* body = Sprite::create(std::string(KV_TEST_FIXTURES) + "/puppet/body.png");
    ASSERT_NE(body, nullptr);
    // The new picture goes into the existing sprite node, so it has to survive the switch to
    // display 1 and back. A node rebuilt from the armature data would show the 12 x 6 hat again
    // instead of the 40 x 20 body.
    sprite->setSpriteFrame(body->getSpriteFrame());
    hat->changeDisplayWithIndex(1, true);
    hat->changeDisplayWithIndex(0, true);
    EXPECT_EQ(hat->getDisplayRenderNode(), sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
}

TEST_F(AnimTest, BoundingBoxCoversVisibleDisplaysAndFollowsTheAnchor) {
    RefPtr<Armature> puppet(makePuppet());
    // Rest pose: body (-20..20, -10..10), arm (15..25, 0..30), hand (16..24, 26..34).
    expectRect(puppet->getBoundingBox(), -20, -10, 45, 44);
    // The content size is the size of the rest box: 25 - (-20) = 45 wide and 34 - (-10) = 44 high.
    EXPECT_EQ(puppet->getContentSize(), Size(45, 44));

    puppet->getBone("hand")->setVisible(false);
    // Without the hand the arm sets the top edge, so the height falls from 44 to 30 - (-10) = 40;
    // the right edge at 25 was the arm's already.
    expectRect(puppet->getBoundingBox(), -20, -10, 45, 40);
    puppet->getBone("hand")->setVisible(true);
    puppet->getBone("arm")->changeDisplayWithIndex(-1, true);
    // Index -1 hides the arm's own picture but not the hand attached to it. The right edge is now
    // the hand's at 24, which gives a width of 44, and the top stays at 34.
    expectRect(puppet->getBoundingBox(), -20, -10, 44, 44);
    puppet->getBone("arm")->changeDisplayWithIndex(0, true);

    // Anchor (0.5, 0.5) puts the middle of the rest box on the position.
    puppet->setAnchorPoint(Vec2(0.5f, 0.5f));
    puppet->setPosition(100, 100);
    // Half the rest size is taken off the position: 100 - 22.5 = 77.5 and 100 - 22 = 78.
    expectRect(puppet->getBoundingBox(), 77.5f, 78, 45, 44);
    Vec2 hand = puppet->getBone("hand")->getDisplayRenderNode()->convertToWorldSpaceAR(Vec2::ZERO);
    // The middle of the rest box is (2.5, 12) in armature space. Putting it on (100, 100) moves
    // the hand's centre from (20, 30) to (117.5, 118).
    EXPECT_NEAR(hand.x, 100 + 20 - 2.5f, 1e-3f);
    EXPECT_NEAR(hand.y, 100 + 30 - 12, 1e-3f);
}

TEST_F(AnimTest, BoneWorldRectangleFollowsTheArmatureTransform) {
    struct Case {
        const char* what;
        Vec2 position;
        float scaleX, scaleY, rotation;
        Vec2 handCentre;  // world centre of the hand picture (armature space: 20, 30)
        Size box;         // world size of the 8 x 8 hand picture
    };
    // The centres leave out the holder's offset. In the second row (20, 30) doubles to (40, 60),
    // turns clockwise to (60, -40) and moves by (100, 50) to (160, 10).
    const Case cases[] = {
        {"plain", {0, 0}, 1, 1, 0, {20, 30}, {8, 8}},
        {"moved, doubled, turned clockwise", {100, 50}, 2, 2, 90, {160, 10}, {16, 16}},
        {"flipped", {0, 0}, -1, 1, 0, {-20, 30}, {8, 8}},
        {"turned anticlockwise", {10, 10}, 1, 1, -90, {-20, 30}, {8, 8}},
        {"stretched", {0, 0}, 1, 3, 0, {20, 90}, {8, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Node> holder(Node::create());
        // An offset outer node proves that the world rectangle includes parents above the
        // armature; the checks below add the same 5 and 7.
        holder->setPosition(5, 7);
        Armature* puppet = makePuppet();
        holder->addChild(puppet);
        puppet->setPosition(c.position);
        puppet->setScaleX(c.scaleX);
        puppet->setScaleY(c.scaleY);
        puppet->setRotation(c.rotation);
        Node* hand = puppet->getBone("hand")->getDisplayRenderNode();
        ASSERT_NE(hand, nullptr);
        Rect r = worldRect(hand);
        EXPECT_NEAR(r.getMidX(), c.handCentre.x + 5, 1e-3f);
        EXPECT_NEAR(r.getMidY(), c.handCentre.y + 7, 1e-3f);
        EXPECT_NEAR(r.size.width, c.box.width, 1e-3f);
        EXPECT_NEAR(r.size.height, c.box.height, 1e-3f);
        // Transforms on the armature must not change the picture's local size.
        EXPECT_EQ(hand->getContentSize(), Size(8, 8));
    }
}

TEST_F(AnimTest, BoneDisplayOriginIsTheCornerUnderTurnedArmature) {
    // The game records a body area as the display's (0, 0) in world space plus its size.
    RefPtr<Armature> puppet(makePuppet());
    puppet->setPosition(100, 50);
    puppet->setScale(2);
    puppet->setRotation(90);
    // Local (0, 0) is not the lowest corner once the armature is turned. The hand covers x
    // 152..168 and y 2..18 in the world, so this point is its upper left corner.
    Vec2 corner = puppet->getBone("hand")->getDisplayRenderNode()->convertToWorldSpace(Vec2::ZERO);
    // Hand corner (16, 26) -> scaled (32, 52) -> turned clockwise (52, -32) -> moved.
    EXPECT_NEAR(corner.x, 152, 1e-3f);
    EXPECT_NEAR(corner.y, 18, 1e-3f);
}

TEST_F(AnimTest, TintAndOpacityReachEveryDisplay) {
    RefPtr<Armature> puppet(makePuppet());
    puppet->setColor(Color3B(255, 0, 0));
    puppet->setOpacity(128);
    Node* hand = puppet->getBone("hand")->getDisplayRenderNode();
    // The colour and opacity were set on the armature alone, so the displayed values show that
    // they pass down through the bone to its picture.
    EXPECT_EQ(hand->getDisplayedColor(), Color3B(255, 0, 0));
    EXPECT_EQ(hand->getDisplayedOpacity(), 128);
}

TEST_F(AnimTest, DrawsBonesInZOrderAndSkipsHiddenDisplays) {
    RefPtr<Armature> puppet(makePuppet());
    puppet->setPosition(50, 50);
    CairoRenderer renderer;
    renderer.setFrame(100, 100, 1.f);
    // Each call draws the scene again, so it sees changes made since the last one.
    auto pixel = [&](float x, float y) {
        renderer.renderScene(puppet.get());
        Image* frame = renderer.readFrame();
        // Rows are stored from the top with four bytes per pixel, while y counts upwards. For y =
        // 50.5 the row is 100 - 50.5 = 49.5, cut to 49; the half keeps the sample inside one
        // pixel.
        const uint8_t* p =
            frame->getData() +
            (static_cast<int>(100 - y) * frame->getWidth() + static_cast<int>(x)) * 4;
        // The colour is copied out before the release, because `p` points into the frame's data.
        Color3B c(p[0], p[1], p[2]);
        frame->release();
        return c;
    };
    const Color3B hand(240, 200, 160), arm(60, 120, 200), body(200, 120, 60), black(0, 0, 0);
    EXPECT_EQ(pixel(50.5f, 50.5f), body);
    EXPECT_EQ(pixel(70.5f, 60.5f), arm);
    EXPECT_EQ(pixel(70.5f, 78.5f), hand);  // the hand (z 2) covers the arm's tip
    EXPECT_EQ(pixel(50.5f, 70.5f), Color3B(40, 160, 60));
    puppet->getBone("hat")->changeDisplayWithIndex(-1, true);
    EXPECT_EQ(pixel(50.5f, 70.5f), black);

    // "hold" puts the hand behind everything from frame 3 (six 60 Hz updates).
    puppet->getAnimation()->play("hold");
    // "hold" runs at 30 frames a second, so six steps of 1/60 s make 0.1 s, which is frame 3.
    for (int i = 0; i < 6; ++i) {
        puppet->getAnimation()->update(1.f / 60.f);
    }
    // This is the spot sampled at 78.5 above, raised by 10, where hand and arm overlap. It showed
    // the hand then and must show the arm now.
    EXPECT_EQ(pixel(70.5f, 88.5f), arm);  // the body moved up by 10, carrying arm and hand
}
