// Two ways a frame draws less than it is asked to, each against the general way it replaces:
// a clip to one rectangle (panels, scroll views) draws its content straight into the frame
// through the rectangle's runs, and a drawn target (a canvas) is drawn only where it holds
// paint. The pixels must be those of the general way, to within its rounding.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

namespace {

constexpr int kW = 96;
constexpr int kH = 72;
constexpr float kScale = 1.6875f;  // a 1920 × 1080 window over the design size

// Clips its children to its content box as a panel does: content, then a stencil of one white
// rectangle. With `split` the stencil holds a second, invisible rectangle, which leaves it to
// the general way (content in a layer of its own, blended through the stencil's mask).
class RectClip : public eng::Node {
public:
    static RectClip* create(bool split, bool inverted) {
        auto* node = new RectClip();
        node->init();
        node->_split = split;
        node->_inverted = inverted;
        node->autorelease();
        return node;
    }
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform,
               const eng::RenderState& parentState) override {
        const eng::AffineTransform world = getNodeToParentTransform().concat(parentTransform);
        const eng::Rect box(0.f, 0.f, getContentSize().width, getContentSize().height);
        renderer.beginClip(world.apply(box), _inverted);
        eng::Node::visit(renderer, parentTransform, parentState);
        renderer.beginStencil();
        renderer.drawSolidRect(box, world, eng::Color4B::WHITE);
        if (_split) {
            renderer.drawSolidRect(box, world, eng::Color4B(0, 0, 0, 0));
        }
        renderer.endClip(1.f);
    }

private:
    bool _split = false;
    bool _inverted = false;
};

class ClipAndCanvasTest : public rt::RenderTest {
protected:
    void SetUp() override {
        rt::RenderTest::SetUp();
        setUpFrame(kW, kH, kScale);
        renderer.setClearColor(eng::Color4B(20, 40, 60, 255));
        renderer.setPartialRedraw(false);
    }
    std::vector<uint32_t> frameOf(eng::Node* scene) {
        root->removeAllChildren();
        root->addChild(scene);
        draw();
        draw();  // the second time from the kept pictures and masks
        return rt::pixelsOf(*frame);
    }
};

TEST_F(ClipAndCanvasTest, ARectangleClipShowsThePixelsOfTheGeneralWay) {
    struct Case {
        const char* name;
        bool inverted;
        float rotation;   // of the clip
        bool nested;      // a second clip inside, over part of the first
        bool additive;    // a child adds light (which only the general way draws as it should)
        uint8_t opacity;  // of the children
    };
    const Case cases[] = {
        {"upright", false, 0.f, false, false, 255},
        {"inverted", true, 0.f, false, false, 255},
        {"turned", false, 23.f, false, false, 255},
        {"nested", false, 0.f, true, false, 255},
        {"faded children", false, 0.f, false, false, 120},
        {"adding child", false, 0.f, false, true, 255},
    };
    eng::Texture2D* art = rt::noiseTexture(23, 17, 4242);
    eng::Texture2D* back = rt::solidTexture(8, 8, 90, 160, 70, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto scene = [&](bool split) {
            eng::Node* scene = eng::Node::create();
            eng::Sprite* under = eng::Sprite::createWithTexture(back);
            under->setPosition(28.f, 21.f);
            under->setScale(7.f);
            scene->addChild(under);
            RectClip* clip = RectClip::create(split, c.inverted);
            clip->setContentSize(eng::Size(26.3f, 19.7f));
            clip->setPosition(12.4f, 9.1f);
            clip->setRotation(c.rotation);
            scene->addChild(clip);
            eng::Node* holder = clip;
            if (c.nested) {
                RectClip* inner = RectClip::create(split, false);
                inner->setContentSize(eng::Size(14.f, 30.f));
                inner->setPosition(8.2f, -3.f);
                clip->addChild(inner);
                holder = inner;
            }
            for (int i = 0; i < 3; ++i) {  // straddling the clip's edges
                eng::Sprite* s = eng::Sprite::createWithTexture(art);
                s->setPosition(-2.f + i * 13.5f, 3.f + i * 7.3f);
                s->setScale(1.3f - i * 0.2f);
                s->setRotation(i * 17.f);
                s->setOpacity(c.opacity);
                if (c.additive && i == 1) {
                    s->setBlendMode(eng::BlendMode::Additive);
                }
                holder->addChild(s);
            }
            return scene;
        };
        const std::vector<uint32_t> want = frameOf(scene(true));
        const std::vector<uint32_t> got = frameOf(scene(false));
        std::string where;
        // The general way rounds twice (the content over a clear layer, the layer over the
        // frame), and once more for a clip inside: a level each.
        EXPECT_LE(rt::worstDifference(got, want, kW, where), 2) << "at " << where;
        EXPECT_NE(got, std::vector<uint32_t>(got.size(), got.front())) << "nothing drawn";
    }
}

TEST_F(ClipAndCanvasTest, ACanvasShowsThePixelsOfAPictureOfIt) {
    struct Case {
        const char* name;
        std::vector<eng::Vec2> marks;  // opaque squares drawn into the canvas (its pixels)
        bool clearedBetween;           // drawn, cleared and drawn again
        float scale, rotation;
    };
    const Case cases[] = {
        {"empty", {}, false, 1.7f, 0.f},
        {"one corner, magnified", {{3.f, 3.f}}, false, 1.7f, 0.f},
        {"far apart, shrunk", {{4.f, 30.f}, {44.f, 6.f}}, false, 0.6f, 0.f},
        {"at the edges, turned", {{0.f, 0.f}, {46.f, 34.f}}, false, 1.2f, 31.f},
        {"cleared and drawn again", {{20.f, 20.f}}, true, 1.4f, 0.f},
    };
    eng::Texture2D* red = rt::solidTexture(4, 4, 230, 40, 30, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same drawing into two canvases; the second forgets where its paint lies, as a
        // picture of unknown content, and is drawn whole.
        const auto canvas = [&](bool known) {
            eng::RenderTexture* target = eng::RenderTexture::create(50, 38);
            const auto paint = [&](const std::vector<eng::Vec2>& at) {
                target->beginWithClear(0.f, 0.f, 0.f, 0.f);
                for (const eng::Vec2& p : at) {
                    eng::Sprite* mark = eng::Sprite::createWithTexture(red);
                    mark->setAnchorPoint(eng::Vec2(0.f, 0.f));
                    mark->setPosition(p);
                    target->drawNode(mark);
                }
                target->end();
            };
            if (c.clearedBetween) {
                paint({{1.f, 1.f}, {45.f, 33.f}});
            }
            paint(c.marks);
            if (!known) {
                target->getTexture()->markChanged();
            }
            target->setPosition(28.f, 21.f);
            target->setScale(c.scale);
            target->setRotation(c.rotation);
            return target;
        };
        const std::vector<uint32_t> want = frameOf(canvas(false));
        const std::vector<uint32_t> got = frameOf(canvas(true));
        std::string where;
        EXPECT_LE(rt::worstDifference(got, want, kW, where), 1) << "at " << where;
        eng::Texture2D::PixelBox box;
        eng::RenderTexture* known = canvas(true);
        ASSERT_TRUE(known->getTexture()->paintedBox(box));
        EXPECT_EQ(box.x0 >= box.x1, c.marks.empty())
            << "painted box " << box.x0 << "," << box.y0 << " " << box.x1 << "," << box.y1;
    }
}

}  // namespace
