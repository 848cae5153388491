/*
 * Checks rectangles, affine transforms and colour types against small results worked out by hand.
 * The tests share no state; they pin down conventions that other code can depend on, such as
 * inclusive edges, the order of concatenation and the direction of rotation.
 */
#include <gtest/gtest.h>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"

using eng::AffineTransform;
using eng::Rect;
using eng::Vec2;

TEST(Rect, ContainsPointIncludesEdges) {
    // Spans x 10 to 110 and y 20 to 70, with the far edges counted as inside.
    const Rect r(10, 20, 100, 50);
    struct Case {
        Vec2 p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},     {{110, 70}, true},     {{60, 20}, true},       {{10, 45}, true},
        {{9.99f, 40}, false}, {{60, 70.01f}, false}, {{110.01f, 70}, false}, {{60, 45}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
}

TEST(Rect, IntersectsCountsTouchingEdgesAndPoints) {
    // Spans 0 to 10 on both axes. A rectangle of zero size acts as a point.
    const Rect a(0, 0, 10, 10);
    struct Case {
        Rect b;
        bool hit;
        const char* what;
    } cases[] = {
        {Rect(5, 5, 10, 10), true, "overlap"},
        {Rect(10, 0, 5, 5), true, "touching right edge"},
        {Rect(0, 10, 5, 5), true, "touching top edge"},
        {Rect(10, 10, 5, 5), true, "touching corner"},
        {Rect(10.01f, 0, 5, 5), false, "gap right"},
        {Rect(5, 5, 0, 0), true, "point inside"},
        {Rect(10, 5, 0, 0), true, "point on edge"},
        {Rect(11, 5, 0, 0), false, "point outside"},
        {Rect(-5, -5, 30, 30), true, "contains a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.intersectsRect(c.b), c.hit) << c.what;
        EXPECT_EQ(c.b.intersectsRect(a), c.hit) << c.what << " (swapped)";
    }
    EXPECT_TRUE(Rect(3, 3, 0, 0).intersectsRect(Rect(3, 3, 0, 0)));
}

TEST(AffineTransform, ConcatAppliesLeftFirstAndInvertUndoes) {
    AffineTransform scale = AffineTransform::makeScale(2, 3);
    AffineTransform move = AffineTransform::makeTranslation(10, 20);
    // Scaling first takes (1, 1) to (2, 3), and moving then gives (12, 23). The other order would
    // give (22, 63).
    Vec2 p = scale.concat(move).apply(Vec2(1, 1));
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);

    AffineTransform t = AffineTransform::makeRotationDegrees(30).concat(scale).concat(move);
    Vec2 q = t.invert().apply(t.apply(Vec2(7, -4)));
    EXPECT_NEAR(q.x, 7, 1e-4);
    EXPECT_NEAR(q.y, -4, 1e-4);
}

TEST(AffineTransform, PositiveRotationIsClockwise) {
    // With y pointing up, a quarter turn clockwise takes up to right.
    Vec2 p = AffineTransform::makeRotationDegrees(90).apply(Vec2(0, 1));
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
}

TEST(Color, ConversionsRoundTrip) {
    eng::Color4B c(10, 128, 255, 64);
    // The way back from float must give the exact bytes; cutting off a value just below a whole
    // number would lose one.
    EXPECT_EQ(eng::Color4B(eng::Color4F(c)), c);
    EXPECT_EQ(eng::Color3B(c), eng::Color3B(10, 128, 255));
    // Channels multiply as a * b / 255: 50 * 128 / 255 is about 25.1, stored as 25.
    EXPECT_EQ(eng::Color3B(200, 100, 50).modulate(eng::Color3B(255, 0, 128)),
              eng::Color3B(200, 0, 25));
}
