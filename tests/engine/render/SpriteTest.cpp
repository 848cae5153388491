// Sprites and colour layers in the frame: placement, flips, tint, opacity, draw order.

#include <unistd.h>
#include <limits>

#include "RenderTestSupport.h"

using rt::Rgba;

namespace {

// Opaque colours the probes expect. kBlack also stands for the bare frame: a pixel that no node
// has drawn over is expected to read as black.
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// The fixture adds nothing of its own. Each test hangs nodes under root, calls draw() and reads
// the picture back with at(), which takes units with y growing upwards. Nothing redraws by itself,
// so a change to the tree shows in at() only after another draw().
class SpriteTest : public rt::RenderTest {};

// The quadrant texture (8 × 8 units) under different transforms: where each colour lands.
TEST_F(SpriteTest, PlacementFollowsAnchorRotationScaleAndFlip) {
    struct Probe {
        float x, y;
        Rgba want;
    };
    // Four probes, one for each quadrant, tell a turn from a mirror image: a flip in x swaps red
    // with green and blue with white, while a turn moves the colours round in a ring.
    struct Case {
        const char* name;
        eng::Vec2 anchor;
        float rotation, scale;
        bool flipX, flipY;
        Probe probes[4];
    };
    // The sprite sits at (32, 24).
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         0,
         1,
         false,
         false,
         {{30, 26, kRed}, {34, 26, kGreen}, {30, 22, kBlue}, {34, 22, kWhite}}},
        {"anchor bottom-left",
         {0, 0},
         0,
         1,
         false,
         false,
         {{34, 30, kRed}, {38, 30, kGreen}, {34, 26, kBlue}, {38, 26, kWhite}}},
        {"anchor top-right",
         {1, 1},
         0,
         1,
         false,
         false,
         {{26, 22, kRed}, {30, 22, kGreen}, {26, 18, kBlue}, {30, 18, kWhite}}},
        {"rotated 90 clockwise",
         {0.5f, 0.5f},
         90,
         1,
         false,
         false,
         {{34, 26, kRed}, {34, 22, kGreen}, {30, 26, kBlue}, {30, 22, kWhite}}},
        {"scaled 2",
         {0.5f, 0.5f},
         0,
         2,
         false,
         false,
         {{27, 29, kRed}, {37, 29, kGreen}, {27, 19, kBlue}, {37, 19, kWhite}}},
        {"flipped x",
         {0.5f, 0.5f},
         0,
         1,
         true,
         false,
         {{30, 26, kGreen}, {34, 26, kRed}, {30, 22, kWhite}, {34, 22, kBlue}}},
        {"flipped y",
         {0.5f, 0.5f},
         0,
         1,
         false,
         true,
         {{30, 26, kBlue}, {34, 26, kWhite}, {30, 22, kRed}, {34, 22, kGreen}}},
    };
    // With the anchor at (0, 0) the 8-unit sprite covers 32 to 40 across and 24 to 32 up, so its
    // upper left quadrant spans (32, 28) to (36, 32) and the probe at (34, 30) must be red. At
    // scale 2 around the centre it covers 24 to 40 by 16 to 32, which puts (27, 29) in the red
    // part.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one root. A sprite left from the case before could still show beneath
        // this one and answer a probe that the new sprite misses.
        root->removeAllChildren();
        eng::Sprite* sprite = eng::Sprite::createWithTexture(rt::quadrantTexture());
        sprite->setAnchorPoint(c.anchor);
        sprite->setPosition(32, 24);
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scale);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        root->addChild(sprite);
        draw();
        // The probes keep at least two units from the sprite's edges and from the lines between
        // quadrants, so filtering there does not mix their colours.
        for (const Probe& p : c.probes) {
            const Rgba got = at(p.x, p.y);
            EXPECT_TRUE(rt::near(got, p.want)) << "at " << p.x << "," << p.y << " " << rt::str(got);
        }
        // No case reaches below 24 across or 16 up, so this corner stays bare. A picture stretched
        // over the whole frame could satisfy some probes but not this one.
        EXPECT_TRUE(rt::near(at(5, 5), kBlack));
    }
}

TEST_F(SpriteTest, DesignScaleMapsUnitsToPixels) {
    setUpFrame(128, 96, 2.f);  // the same 64 × 48 units on twice the pixels
    eng::Sprite* sprite = eng::Sprite::createWithTexture(rt::quadrantTexture());
    sprite->setPosition(32, 24);
    root->addChild(sprite);
    draw();
    // The frame counts pixels while at() still takes units: the sprite covers 28 to 36 units,
    // which is 56 to 72 pixels. Read as pixels, (29, 27) would lie outside it and be black.
    EXPECT_EQ(frame->getWidth(), 128);
    EXPECT_TRUE(rt::near(at(29, 27), kRed));
    EXPECT_TRUE(rt::near(at(35, 21), kWhite));
    // The sprite covers 16 × 16 pixels: (64 - 8, 48 - 8) is inside, (64 - 9) outside.
    EXPECT_TRUE(rt::near(rt::unpack(frame->getPixel(56, 40)), kRed));
    EXPECT_TRUE(rt::near(rt::unpack(frame->getPixel(55, 40)), kBlack));
}

TEST_F(SpriteTest, TintMultipliesAndOpacityCascadesOnlyWhenAsked) {
    struct Case {
        const char* name;
        eng::Color3B tint;
        uint8_t parentOpacity;
        bool cascade;
        Rgba want;      // over the black frame
        int size = 10;  // large pictures take the tinted-copy path
        float rotation = 0.f;
    };
    // The frame is opaque black, so a faded white keeps just its share: 255 × 128 / 255 = 128,
    // with alpha staying 255. Green at a cascaded 64 gives 64 in the same way. The pictures of 80
    // units are larger than the frame and cover the probed centre at any angle.
    const Case cases[] = {
        {"tint red", {255, 0, 0}, 255, false, {255, 0, 0, 255}},
        {"tint grey", {128, 128, 128}, 255, false, {128, 128, 128, 255}},
        {"parent half, cascading", {255, 255, 255}, 128, true, {128, 128, 128, 255}},
        {"parent half, not cascading", {255, 255, 255}, 128, false, {255, 255, 255, 255}},
        {"tint and cascade", {0, 255, 0}, 64, true, {0, 64, 0, 255}},
        {"large tint", {255, 0, 0}, 255, false, {255, 0, 0, 255}, 80},
        {"large tint, rotated, faded", {0, 0, 255}, 128, true, {0, 0, 128, 255}, 80, 30.f},
        {"large tint changed", {0, 255, 0}, 255, false, {0, 255, 0, 255}, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        eng::Node* parent = eng::Node::create();
        parent->setOpacity(c.parentOpacity);
        // The flag sits on the parent and decides whether its opacity reaches the children.
        // Without it a parent at 128 leaves the white sprite at full strength.
        parent->setCascadeOpacityEnabled(c.cascade);
        eng::Sprite* sprite =
            eng::Sprite::createWithTexture(rt::solidTexture(c.size, c.size, 255, 255, 255, 255));
        sprite->setRotation(c.rotation);
        sprite->setPosition(32, 24);
        sprite->setColor(c.tint);
        parent->addChild(sprite);
        root->addChild(parent);
        draw();
        const Rgba got = at(32, 24);
        // Three levels of slack leave room for the rounding of tint and opacity.
        EXPECT_TRUE(rt::near(got, c.want, 3)) << rt::str(got);
        // The sprite's own opacity is never set and counts as 255, so the displayed value is
        // exactly the parent's when it cascades and 255 when it does not.
        EXPECT_EQ(sprite->getDisplayedOpacity(), c.cascade ? c.parentOpacity : 255);
    }
}

TEST_F(SpriteTest, ChildrenDrawInZOrderThenArrivalAndInvisibleSubtreesAreSkipped) {
    // Every layer covers 22 to 42 across and 14 to 34 up, so all three overlap at (32, 24) and
    // that one pixel shows whichever is drawn last.
    auto layer = [](eng::Color4B c) {
        eng::LayerColor* l = eng::LayerColor::create(c, 20, 20);
        l->setPosition(22, 14);
        return l;
    };
    eng::Node* parent = eng::Node::create();
    root->addChild(parent);
    // Green arrives first, so order of arrival alone would put it at the bottom. Seeing it on top
    // shows that z counts before arrival.
    parent->addChild(layer({0, 255, 0, 255}), 5);  // on top of everything at z 5
    parent->addChild(layer({255, 0, 0, 255}), 1);
    parent->addChild(layer({0, 0, 255, 255}), 1);  // same z, later: over red, under green
    draw();
    EXPECT_TRUE(rt::near(at(32, 24), kGreen));

    // By now the child list stands in drawing order, red, blue, green, and not in order of
    // arrival. That is why back() is the green layer although it was added first.
    parent->getChildren().back()->setVisible(false);  // green hidden
    draw();
    EXPECT_TRUE(rt::near(at(32, 24), kBlue));

    // Red is still the first in the list. Its new z of 3 lies above blue's 1 and below green's 5,
    // and green is hidden, so red is what shows.
    parent->reorderChild(parent->getChildren()[0], 3);  // red moves up past blue
    draw();
    EXPECT_TRUE(rt::near(at(32, 24), kRed));

    // A hidden parent hides its visible children.
    parent->setVisible(false);
    // Red and blue are still marked visible themselves. Black here means that drawing stopped at
    // the parent.
    draw();
    EXPECT_TRUE(rt::near(at(32, 24), kBlack));
}

TEST_F(SpriteTest, TranslucentLayerBlendsOverWhatIsBelow) {
    root->addChild(eng::LayerColor::create({255, 255, 255, 255}, 64, 48));
    // Black at alpha 128 leaves 255 × (255 − 128) / 255 = 127 of the white beneath. It is only 32
    // units wide, so the probe at x = 50 checks that the right half keeps its white.
    root->addChild(eng::LayerColor::create({0, 0, 0, 128}, 32, 48));  // the dimming layer
    draw();
    EXPECT_TRUE(rt::near(at(10, 10), {127, 127, 127, 255}, 2));
    EXPECT_TRUE(rt::near(at(50, 10), kWhite));
}

// Places no pixel can show (far away, huge, not a number) draw nothing and convert nothing
// out of range; the picture on screen is untouched.
TEST_F(SpriteTest, OffTheScaleQuadsDrawNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        eng::Vec2 position;
        float scale;
    };
    // 2.2e10 is finite but beyond what a 32-bit integer holds, and converting such a float to int
    // is undefined in C++, as it is for infinity and NaN. These values have to be sorted out while
    // they are still floating point.
    const Case cases[] = {
        {"far right", {2.2e10f, 10}, 1},     {"far below", {10, -2.2e10f}, 1},
        {"infinite", {inf, 10}, 1},          {"not a number", {nan, nan}, 1},
        {"infinitely large", {32, 24}, inf}, {"enormous", {32, 24}, 1e12f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        root->removeAllChildren();
        // The white layer is drawn first, so a probe shows both that the layer itself arrived and
        // that the sprite left no colour on it.
        root->addChild(eng::LayerColor::create({255, 255, 255, 255}, 64, 48));
        eng::Sprite* sprite = eng::Sprite::createWithTexture(rt::quadrantTexture());
        sprite->setPosition(c.position);
        sprite->setScale(c.scale);
        root->addChild(sprite);
        draw();
        // The pixels are compared only where the position is what is out of range. The two huge
        // scales sit in the middle of the frame, so for them the case asks no more than that
        // draw() returns.
        if (c.scale == 1) {
            EXPECT_TRUE(rt::near(at(10, 10), kWhite));
            EXPECT_TRUE(rt::near(at(50, 40), kWhite));
        }
    }
}

TEST_F(SpriteTest, FramesFromASheetAndPictureReplacement) {
    auto* frames = eng::SpriteFrameCache::getInstance();
    // Emptied so that the count below is of this one call. The log is emptied again before the
    // lookup of the unknown name for the same reason.
    logLines.clear();
    // One bad entry makes the call return false, yet the good entries are kept: right.png and
    // left.png from the same sheet are used below.
    EXPECT_FALSE(frames->addSpriteFramesWithFile("sheet.plist"));  // one bad entry
    // This has to be an ASSERT, because the next line reads the first element and must not run on
    // an empty log.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("outside.png"), std::string::npos);
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrameName("right.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), eng::Size(2, 2));
    // Compared as pointers: the frame has to use the very texture the cache hands out for that
    // path, not a second copy of the picture.
    EXPECT_EQ(sprite->getTexture(), eng::TextureCache::getInstance()->addImage("rgba.png"));
    // With the corner at the origin and a scale of 4, the 2 × 2 frame covers 0 to 8 both ways and
    // each texel takes 4 × 4 units. (1, 7) is therefore inside the top-left texel.
    sprite->setAnchorPoint({0, 0});
    sprite->setScale(4);
    root->addChild(sprite);
    draw();
    EXPECT_TRUE(rt::near(at(1, 7), kBlue));  // top-left of the frame: rgba.png's (2, 0)

    sprite->setSpriteFrame("left.png");
    draw();
    EXPECT_TRUE(rt::near(at(1, 7), kRed));
    EXPECT_TRUE(sprite->isFrameDisplayed(frames->getSpriteFrameByName("left.png")));

    // A new texture also replaces the rectangle taken from the sheet. The size must become 3 × 5
    // and not stay at the frame's 2 × 2.
    sprite->setTexture(rt::solidTexture(3, 5, 0, 255, 0, 255));
    EXPECT_EQ(sprite->getContentSize(), eng::Size(3, 5));
    logLines.clear();
    EXPECT_EQ(eng::Sprite::createWithSpriteFrameName("nope.png"), nullptr);
    EXPECT_EQ(logLines.size(), 1u);
    // The frame cache is one shared instance, so what this test loaded is taken out again before
    // another test looks frames up.
    frames->removeSpriteFrames();
}

TEST_F(SpriteTest, TextureCacheSharesByPathAndPurgesWhatNothingUses) {
    auto* cache = eng::TextureCache::getInstance();
    // The cache is shared by the whole process. Textures left by earlier tests would upset the
    // exact counts below.
    cache->removeAllTextures();
    eng::Texture2D* a = cache->addImage("rgba.png");
    // The same file by its full path. Both spellings must lead to one entry, otherwise the count
    // of 2 further down would be 3.
    eng::Texture2D* b = cache->addImage(std::string(KV_TEST_FIXTURES) + "/rgba.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    eng::Sprite* user = eng::Sprite::create("palette.png");
    // The sprite is never added to the tree, so this reference is what keeps it, and with it its
    // texture, in use through the purge.
    user->retain();
    EXPECT_EQ(cache->getTextureCount(), 2u);
    // Only rgba.png may go, since no sprite uses it. Do not touch a or b from here on: the texture
    // they point to may be gone, which is why the checks look it up by key.
    eng::Director::getInstance()->purgeCachedData();
    EXPECT_EQ(cache->getTextureForKey("rgba.png"), nullptr);
    EXPECT_NE(cache->getTextureForKey("palette.png"), nullptr);
    user->release();
    // A reference still waiting in the autorelease pool counts as use. The pool has to be emptied
    // before the unused textures are removed, or palette.png could stay and the count would not be
    // 0.
    eng::AutoreleasePool::getInstance()->clear();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

// Quadrant pictures of `size` pixels (as rt::quadrantTexture) written to `path`.
void writeQuadrants(const std::string& path, int size) {
    // The cast comes first so that the whole product is computed as size_t and not as int.
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const uint8_t c[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The quadrant number is built from two halves, 2 for the lower rows and 1 for the
            // right-hand columns. In a picture of 16, pixel (10, 3) gives 0 + 1, which is green,
            // the upper right.
            const int q = (y >= size / 2 ? 2 : 0) + (x >= size / 2 ? 1 : 0);
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = c[q][0];
            p[1] = c[q][1];
            p[2] = c[q][2];
            p[3] = 255;
        }
    }
    eng::Image image;
    // ASSERT works in this helper because it returns void. A failure leaves only the helper, and
    // the calling test goes on.
    ASSERT_TRUE(image.initWithRawData(px.data(), size, size));
    ASSERT_TRUE(image.saveToFile(path, false));
}

TEST_F(SpriteTest, DoubleResolutionTwinAboveOneAndAHalfPixelsPerUnitDrawsTheSame) {
    // A picture in a search folder and its twin of twice the pixels in the folder's "-2x".
    namespace fs = std::filesystem;
    // The process id keeps test runs that go on at the same time out of each other's folders.
    const fs::path dir =
        fs::path(testing::TempDir()) / ("kv_double_resolution_" + std::to_string(::getpid()));
    // Ids come round again, so a folder of the same name may be left from an aborted run.
    fs::remove_all(dir);
    fs::create_directories(dir / "pics");
    fs::create_directories(dir / "pics-2x");
    writeQuadrants((dir / "pics/quads.png").string(), 8);
    writeQuadrants((dir / "pics-2x/quads.png").string(), 16);
    writeQuadrants((dir / "pics/single.png").string(), 8);  // no twin
    const struct {
        float scale;
        const char* file;
        bool twin;
    } cases[] = {{1.f, "quads.png", false},
                 {1.5f, "quads.png", false},
                 {2.f, "quads.png", true},
                 {3.f, "quads.png", true},
                 {2.f, "single.png", false}};
    // A scale of exactly 1.5 still takes the plain picture, so the switch lies strictly above it.
    // single.png at 2 shows the way back: without a twin the plain file is used, with a content
    // scale of 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " at " << c.scale);
        setUpFrame(static_cast<int>(64 * c.scale), static_cast<int>(48 * c.scale), c.scale);
        eng::FileUtils::getInstance()->setSearchPaths({(dir / "pics").string()});
        // The name stays the same from case to case while the file that should answer to it
        // changes with the scale. A cached texture would carry the previous case's choice over.
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::Sprite* sprite = eng::Sprite::create(c.file);
        ASSERT_NE(sprite, nullptr);
        // Same size in units whichever picture: layouts and rectangles do not change.
        EXPECT_EQ(sprite->getContentSize(), eng::Size(8, 8));
        // This is what keeps the size in units steady: the twin's 16 pixels divided by 2 are the
        // same 8 units as the plain picture's 8 divided by 1.
        EXPECT_EQ(sprite->getTexture()->getContentScale(), c.twin ? 2.f : 1.f);
        EXPECT_EQ(sprite->getTexture()->getPath().find("pics-2x") != std::string::npos, c.twin);
        sprite->setPosition(32, 24);
        root->removeAllChildren();
        root->addChild(sprite);
        draw();
        // Each quadrant where it belongs, the sprite's edge where the plain picture's is.
        EXPECT_TRUE(rt::near(at(29, 27), kRed)) << rt::str(at(29, 27));
        EXPECT_TRUE(rt::near(at(35, 27), kGreen)) << rt::str(at(35, 27));
        EXPECT_TRUE(rt::near(at(29, 21), kBlue)) << rt::str(at(29, 21));
        EXPECT_TRUE(rt::near(at(35, 21), kWhite)) << rt::str(at(35, 21));
        // The sprite's left edge is at 28 units. At 2 pixels per unit that is pixel 56, and the
        // two points fall at 56.8 and 55.2, one on each side, so an edge that moved by a single
        // pixel would show.
        EXPECT_TRUE(rt::near(at(28.4f, 26), kRed)) << rt::str(at(28.4f, 26));
        EXPECT_TRUE(rt::near(at(27.6f, 26), kBlack)) << rt::str(at(27.6f, 26));
    }
    // Textures loaded from the folder are dropped along with it, so no later test gets a picture
    // whose file is gone.
    eng::TextureCache::getInstance()->removeAllTextures();
    fs::remove_all(dir);
}

}  // namespace
