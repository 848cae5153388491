// An opaque upright picture hides what the frame drew under it, so the frame skips those pixels
// (and their clearing). That must not change a pixel: every scene here is drawn as a frame, whole
// and then redrawn in part after a change, and compared with the same scene drawn into a target,
// which draws every call in full.

#include <functional>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

namespace {

constexpr int kW = 64;
constexpr int kH = 48;

class HiddenPixelsTest : public rt::RenderTest {
protected:
    // The scene drawn into a target the frame's size, every call in full.
    std::vector<uint32_t> reference() {
        auto* target = new eng::Texture2D();
        target->initWithSize(kW, kH);
        renderer.pushTarget(*target);
        renderer.clearTarget(eng::Color4B(0, 0, 0, 255));
        root->visit(renderer, eng::AffineTransform::IDENTITY, eng::RenderState());
        renderer.popTarget();
        eng::Image* image = target->newImage();
        std::vector<uint32_t> pixels = readAll(*image);
        image->release();
        target->release();
        return pixels;
    }

    std::vector<uint32_t> frameNow() {
        draw();
        return readAll(*frame);
    }

    static std::vector<uint32_t> readAll(const eng::Image& image) {
        std::vector<uint32_t> out;
        for (int y = 0; y < image.getHeight(); ++y) {
            for (int x = 0; x < image.getWidth(); ++x) {
                out.push_back(image.getPixel(x, y));
            }
        }
        return out;
    }

    eng::Sprite* add(eng::Texture2D* texture, float x, float y, float scale, eng::Node* parent) {
        eng::Sprite* s = eng::Sprite::createWithTexture(texture);
        s->setPosition(x, y);
        s->setScale(scale);
        (parent ? parent : root)->addChild(s);
        return s;
    }
};

TEST_F(HiddenPixelsTest, FramesEqualEveryCallDrawnInFull) {
    eng::Texture2D* opaque = rt::quadrantTexture();  // 8 × 8, every pixel opaque
    eng::Texture2D* glass = rt::solidTexture(8, 8, 40, 200, 90, 140);
    eng::Texture2D* wall = rt::solidTexture(kW, kH, 90, 120, 200, 255);
    struct Case {
        const char* name;
        std::function<eng::Node*()> build;  // returns the node the change moves
    };
    const Case cases[] = {
        {"a dialog over a dimmed screen",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             eng::Node* moving = add(glass, 10, 10, 2, nullptr);
             root->addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 150)));
             add(opaque, 30.3f, 22.6f, 3.4f, nullptr);  // magnified, off the pixel grid
             add(glass, 33, 25, 1, nullptr);            // over the dialog
             return moving;
         }},
        {"the first picture covers nothing much",
         [&] {
             eng::Node* moving = add(glass, 5, 5, 1, nullptr);
             add(opaque, 40, 24, 3, nullptr);
             return moving;
         }},
        {"two opaque pictures overlap, glass between and past the edge",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             add(opaque, 20, 20, 4, nullptr);
             eng::Node* moving = add(glass, 28, 22, 3, nullptr);
             add(opaque, 30, 26, 4, nullptr);
             add(opaque, 62, 46, 3, nullptr);  // partly off the frame
             return moving;
         }},
        {"an opaque picture inside a clip hides only what the clip keeps",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             eng::Node* moving = add(glass, 30, 20, 2, nullptr);
             eng::Sprite* stencil = eng::Sprite::createWithTexture(glass);
             stencil->setPosition(32, 24);
             eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
             clip->setAlphaThreshold(0.1f);
             root->addChild(clip);
             add(opaque, 32, 24, 6, clip);
             return moving;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        eng::Node* moving = c.build();
        EXPECT_EQ(frameNow(), reference()) << "whole frame";
        moving->setPosition(moving->getPosition() + eng::Vec2(3, 2));
        EXPECT_EQ(frameNow(), reference()) << "redrawn in part";
        EXPECT_FALSE(renderer.wasFullRedraw());
    }
}

}  // namespace
