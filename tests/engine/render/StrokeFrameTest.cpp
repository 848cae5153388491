// A finger drawing on a canvas adds a few stamps a frame. The frame that shows the canvas then
// redraws only the rectangles those stamps touch, and must show every pixel a whole redraw
// shows: the canvas magnified, mirrored or turned, under and over other pictures.

#include <algorithm>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

namespace {

constexpr int kW = 320;
constexpr int kH = 240;
constexpr float kScale = 1.6875f;

// A soft round brush tip: white, its alpha falling off from the middle.
eng::Texture2D* brushTexture() {
    const int n = 12;
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float dx = x + 0.5f - n / 2.f, dy = y + 0.5f - n / 2.f;
            const float d = std::sqrt(dx * dx + dy * dy) / (n / 2.f);
            uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::clamp(1.f - d, 0.f, 1.f) * 255);
        }
    }
    auto* image = new eng::Image();
    image->initWithRawData(px.data(), n, n);
    auto* texture = new eng::Texture2D();
    texture->initWithImage(*image);
    image->release();
    texture->autorelease();
    return texture;
}

std::vector<uint32_t> pixelsOf(eng::CairoRenderer& r) {
    eng::Image* image = r.readFrame();
    std::vector<uint32_t> out;
    for (int y = 0; y < image->getHeight(); ++y) {
        for (int x = 0; x < image->getWidth(); ++x) {
            out.push_back(image->getPixel(x, y));
        }
    }
    image->release();
    return out;
}

class StrokeFrameTest : public rt::RenderTest {
protected:
    void SetUp() override {
        rt::RenderTest::SetUp();
        setUpFrame(kW, kH, kScale);
        whole.setFrameFromView();
        whole.setPartialRedraw(false);
    }

    // Both renderers draw the frame; the share of it the partial one drew again.
    double drawBoth() {
        renderer.renderScene(root);
        whole.renderScene(root);
        int64_t area = 0;
        for (const auto& r : renderer.getChangedRects()) {
            area += int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
        }
        return double(area) / (kW * kH);
    }

    eng::CairoRenderer whole;
};

TEST_F(StrokeFrameTest, AStrokeFrameRedrawsItsStampsAndShowsTheWholeFrame) {
    struct Case {
        const char* name;
        float scale, rotation;
        bool flipX, flipY;
        float density;  // the canvas's pixels per unit
    };
    const Case cases[] = {
        {"magnified", 1.f, 0.f, false, false, 1.f},
        {"mirrored", 1.f, 0.f, true, true, 1.f},
        {"shrunk and turned", 0.8f, 9.f, false, false, 1.f},
        {"at the frame's density", 1.f, 0.f, false, false, kScale},
        {"denser than the frame, turned", 1.f, 12.f, false, false, 2.f},
    };
    eng::Texture2D* back = rt::quadrantTexture();
    eng::Texture2D* tip = brushTexture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->removeAllChildren();
        eng::Sprite* under = eng::Sprite::createWithTexture(back);
        under->setScale(12.f);
        under->setPosition(60.f, 50.f);
        root->addChild(under);
        auto* canvas = eng::RenderTexture::create(eng::Size(80, 60), c.density);
        canvas->setPosition(60.f, 50.f);
        canvas->setScale(c.scale);
        canvas->setRotation(c.rotation);
        canvas->getSprite()->setFlippedX(c.flipX);
        canvas->getSprite()->setFlippedY(c.flipY);
        root->addChild(canvas);
        eng::Sprite* over = eng::Sprite::createWithTexture(back);  // a button over the canvas
        over->setPosition(20.f, 20.f);
        root->addChild(over);
        eng::Sprite* brush = eng::Sprite::createWithTexture(tip);
        brush->setColor(eng::Color3B(240, 120, 40));
        brush->setOpacity(200);
        drawBoth();
        drawBoth();
        // A stroke across the canvas, a few stamps a frame, and a single stamp by drawNode.
        for (int frame = 0; frame < 12; ++frame) {
            std::vector<eng::Vec2> points;
            for (int i = 0; i < 3; ++i) {
                const float t = frame * 3 + i;
                points.emplace_back(5.f + t * 2.f, 30.f + 12.f * std::sin(t * 0.3f));
            }
            canvas->begin();
            canvas->drawStamps(brush, points);
            canvas->end();
            if (frame == 5) {
                brush->setPosition(70.f, 8.f);
                canvas->drawNode(brush);
            }
            const double share = drawBoth();
            EXPECT_FALSE(renderer.wasFullRedraw()) << "frame " << frame;
            EXPECT_GT(share, 0.0) << "frame " << frame;
            EXPECT_LT(share, 0.05)
                << "frame " << frame;  // the stamps and a pixel or two round them
            ASSERT_EQ(pixelsOf(renderer), pixelsOf(whole)) << "frame " << frame;
        }
        // Cleared, the canvas changes everywhere.
        canvas->clear(0, 0, 0, 0);
        drawBoth();
        EXPECT_EQ(pixelsOf(renderer), pixelsOf(whole));
    }
}

}  // namespace
