// An opaque picture hides what the frame drew under it, so the frame skips those pixels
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

// Turned opaque pictures hide the block of whole pixels inside their soft edges, also through a
// mask that surely keeps it; pictures that do not fill what they cover hide nothing. Every case
// is drawn with and without kept resampled pictures, and past a change redrawn in part.
TEST_F(HiddenPixelsTest, TurnedAndMaskedPicturesHideOnlyWhatTheyFill) {
    eng::Texture2D* opaque = rt::quadrantTexture();
    eng::Texture2D* glass = rt::solidTexture(8, 8, 40, 200, 90, 140);
    eng::Texture2D* wall = rt::solidTexture(kW, kH, 90, 120, 200, 255);
    // Opaque in the middle, transparent in the corners, like most of the game's art.
    eng::Texture2D* round = [] {
        std::vector<uint8_t> px(8 * 8 * 4);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool corner = (x == 0 || x == 7) && (y == 0 || y == 7);
                uint8_t* p = &px[static_cast<size_t>(y * 8 + x) * 4];
                p[0] = corner ? 0 : 250;
                p[1] = corner ? 0 : 170;
                p[2] = corner ? 0 : 30;
                p[3] = corner ? 0 : 255;
            }
        }
        return rt::textureOf(px, 8, 8);
    }();
    const auto turned = [&](eng::Texture2D* t, float x, float y, float turn, float scale,
                            eng::Node* parent) {
        eng::Sprite* s = add(t, x, y, scale, parent);
        s->setRotation(turn);
        return s;
    };
    // A clip whose stencil is a rectangle turned with the picture, as the design screen cuts its
    // photo.
    const auto window = [&](float w, float h, float turn, bool inverted) {
        eng::Node* shape = eng::Node::create();
        shape->setPosition(32, 24);
        shape->setRotation(turn);
        eng::LayerColor* rect = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), w, h);
        rect->setPosition(eng::Vec2(-w / 2, -h / 2));
        shape->addChild(rect);
        eng::ClippingNode* clip = eng::ClippingNode::create(shape);
        clip->setInverted(inverted);
        root->addChild(clip);
        return clip;
    };
    struct Case {
        const char* name;
        std::function<eng::Node*()> build;  // returns the node the change moves
    };
    const Case cases[] = {
        {"translucent over opaque over opaque",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             add(opaque, 30, 24, 4, nullptr);
             eng::Node* moving = add(glass, 30, 24, 3, nullptr);
             add(opaque, 34, 26, 3, nullptr);
             return moving;
         }},
        {"a turned opaque picture over glass that reaches past its edges",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             eng::Node* moving = add(glass, 30, 24, 6, nullptr);
             turned(opaque, 32.4f, 23.7f, 27, 4.6f, nullptr);
             add(glass, 36, 26, 1, nullptr);  // over it
             return moving;
         }},
        {"turned opaque pictures over each other, one mirrored, one past the frame's edge",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             eng::Node* moving = add(glass, 20, 20, 4, nullptr);
             turned(opaque, 22, 22, -35, 4, nullptr)->setScaleX(-4);
             turned(opaque, 30, 26, 60, 3.5f, nullptr);
             turned(opaque, 58, 6, 15, 5, nullptr);
             return moving;
         }},
        {"a turned picture with transparent corners hides nothing",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             eng::Node* moving = add(glass, 30, 24, 6, nullptr);
             turned(round, 32, 24, 40, 5, nullptr);
             return moving;
         }},
        {"a faded or adding turned picture hides nothing",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             eng::Node* moving = add(glass, 30, 24, 6, nullptr);
             turned(opaque, 26, 24, 30, 4, nullptr)->setOpacity(200);
             turned(opaque, 38, 24, 30, 4, nullptr)->setBlendMode(eng::BlendMode::Additive);
             return moving;
         }},
        {"a turned picture cut by a turned rectangle hides what the rectangle keeps",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             eng::Node* moving = add(glass, 30, 24, 6, nullptr);
             turned(opaque, 32, 24, 20, 5, window(30, 22, 20, false));
             return moving;
         }},
        {"a rectangle smaller than the picture, turned the other way",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             eng::Node* moving = add(glass, 30, 24, 6, nullptr);
             turned(opaque, 32, 24, 20, 5, window(18, 14, -25, false));
             return moving;
         }},
        {"an inverted clip hides nothing",
         [&] {
             add(wall, kW / 2.f, kH / 2.f, 1, nullptr);
             eng::Node* moving = add(glass, 30, 24, 6, nullptr);
             turned(opaque, 32, 24, 20, 5, window(30, 22, 20, true));
             return moving;
         }},
    };
    for (const bool keep : {false, true}) {
        renderer.setKeepResampled(keep);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (keep ? ", kept pictures" : ", filtered"));
            root->removeAllChildren();
            eng::Node* moving = c.build();
            // Twice first: a kept picture is made on the second request for it.
            frameNow();
            reference();
            EXPECT_EQ(frameNow(), reference()) << "whole frame";
            moving->setPosition(moving->getPosition() + eng::Vec2(3, 2));
            EXPECT_EQ(frameNow(), reference()) << "redrawn in part";
        }
    }
}

}  // namespace
