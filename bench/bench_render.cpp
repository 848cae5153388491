// One full frame of a representative scene through the software renderer, beside the time to
// copy one frame of the same size in memory, measured in the same run.
//
// Scene: an opaque full-screen background, 20 sprites of 200 × 200 units rotated and tinted,
// one clipping node with a 200 × 200 stencil over full-screen content, and a label. Counters:
// frame_ms, memcpy_ms and ratio = frame_ms / memcpy_ms (the aim is below 4 at 1920 × 1080).
//
// A second case is a screen as the game shows one: background, a dozen upright pictures and
// buttons, two that wobble, a translucent dimming layer with a popup panel, and a caption.
//
// A third times only the rasteriser on the first case's 20 rotated, tinted sprites, so changes
// to its pixel loops show without the rest of the frame around them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/Core.h"
#include "engine/render/Raster.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Render.h"

namespace {

eng::Texture2D* texture(int w, int h, uint8_t r, uint8_t g, uint8_t b, bool soft) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(r ^ (x & 31));
            p[1] = static_cast<uint8_t>(g ^ (y & 31));
            p[2] = b;
            // Soft pictures: a round shape with transparent corners, like the game's art.
            const float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
            p[3] = soft ? (dx * dx + dy * dy < 0.25f ? 255 : 0) : 255;
        }
    }
    eng::Image image;
    image.initWithRawData(px.data(), w, h);
    auto* t = new eng::Texture2D();
    t->initWithImage(image);
    return t;  // kept for the whole run
}

// Times renderScene frame after frame and sets the counters.
void measure(benchmark::State& state, eng::CairoRenderer& renderer, eng::Scene* scene, int width,
             int height) {
    renderer.setPartialRedraw(false);  // every frame whole, though the scene stands still
    benchsupport::timeAgainstCopy(state, "frame_ms", static_cast<size_t>(width) * height * 4,
                                  [&] { renderer.renderScene(scene); });
}

// Frame size from the benchmark's arguments, design height 640, as the game's view sets it.
eng::Size setUpView(int width, int height) {
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::View* view = director->getView();
    view->setFrameSize(float(width), float(height));
    const float scale = height / 640.f;
    view->setDesignResolutionSize(width / scale, 640.f, eng::ResolutionPolicy::NO_BORDER);
    return director->getVisibleSize();
}

void BM_RenderFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const eng::Size visible = setUpView(width, height);
    const float scale = height / 640.f;

    eng::CairoRenderer renderer;
    renderer.setFrameFromView();
    eng::Scene* scene = eng::Scene::create();
    scene->retain();

    // The background picture has the frame's own pixel size, as a device-sized JPEG would.
    eng::Sprite* background =
        eng::Sprite::createWithTexture(texture(width, height, 60, 120, 200, false));
    background->setScale(1.f / scale);
    background->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    scene->addChild(background);

    eng::Texture2D* art = texture(200, 200, 250, 180, 40, true);
    for (int i = 0; i < 20; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(art);
        s->setPosition(100.f + (i % 5) * (visible.width - 200.f) / 4.f, 100.f + (i / 5) * 140.f);
        s->setRotation(17.f * i);
        s->setColor(eng::Color3B(255, static_cast<uint8_t>(255 - i * 8), 200));
        scene->addChild(s);
    }

    eng::Sprite* stencil = eng::Sprite::createWithTexture(texture(200, 200, 255, 255, 255, true));
    stencil->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.9f);
    eng::Sprite* content =
        eng::Sprite::createWithTexture(texture(width, height, 200, 40, 90, false));
    content->setScale(1.f / scale);
    content->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    clip->addChild(content);
    scene->addChild(clip);

    eng::Label* label = eng::Label::createWithTTF(
        "Oh, no! Rover seems to be hurt! Let's investigate. ", eng::Label::getDefaultFontPath(), 45,
        eng::Size(340, 300), eng::TextHAlignment::CENTER);
    label->setPosition(visible.width * 0.5f, visible.height * 0.7f);
    scene->addChild(label);

    measure(state, renderer, scene, width, height);
    scene->release();
    eng::AutoreleasePool::getInstance()->clear();
}

void BM_GameScreen(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const eng::Size visible = setUpView(width, height);
    const float scale = height / 640.f;

    eng::CairoRenderer renderer;
    renderer.setFrameFromView();
    eng::Scene* scene = eng::Scene::create();
    scene->retain();

    eng::Sprite* background =
        eng::Sprite::createWithTexture(texture(width, height, 90, 160, 210, false));
    background->setScale(1.f / scale);
    background->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    scene->addChild(background);

    // Pictures and buttons drawn at design size (so scaled to the frame), most of them upright.
    eng::Texture2D* art = texture(160, 160, 240, 200, 120, true);
    eng::Texture2D* button = texture(120, 120, 80, 200, 90, true);
    for (int i = 0; i < 14; ++i) {
        eng::Sprite* s = eng::Sprite::createWithTexture(i < 8 ? art : button);
        s->setPosition(90.f + (i % 7) * (visible.width - 180.f) / 6.f, 120.f + (i / 7) * 380.f);
        if (i == 3 || i == 10) {
            s->setRotation(8.f);  // a wobble
        }
        scene->addChild(s);
    }

    eng::LayerColor* dim = eng::LayerColor::create(eng::Color4B(0, 0, 0, 128));
    scene->addChild(dim);
    eng::Sprite* panel = eng::Sprite::createWithTexture(texture(600, 400, 250, 240, 220, false));
    panel->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    scene->addChild(panel);
    eng::Label* caption = eng::Label::createWithTTF(
        "Well done! Rover feels much better.", eng::Label::getDefaultFontPath(), 40,
        eng::Size(520, 120), eng::TextHAlignment::CENTER);
    caption->setPosition(visible.width * 0.5f, visible.height * 0.5f + 100.f);
    caption->setColor(eng::Color3B(60, 40, 30));
    scene->addChild(caption);

    measure(state, renderer, scene, width, height);
    scene->release();
    eng::AutoreleasePool::getInstance()->clear();
}

void BM_RotatedQuads(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const double scale = height / 640.0;
    const int side = 200;
    std::vector<uint32_t> art(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double dx = (x + 0.5) / side - 0.5, dy = (y + 0.5) / side - 0.5;
            const uint32_t rgb =
                (uint32_t(250 ^ (x & 31)) << 16) | (uint32_t(180 ^ (y & 31)) << 8) | 40;
            art[static_cast<size_t>(y) * side + x] =
                dx * dx + dy * dy < 0.25 ? 0xff000000u | rgb : 0;
        }
    }
    std::vector<uint32_t> frame(static_cast<size_t>(width) * height, 0xff3c78c8u);
    const eng::raster::Target target{frame.data(), width, width, height};
    const eng::raster::Source source{art.data(), side, side, side};
    auto draw = [&] {
        const double visibleWidth = width / scale;
        for (int i = 0; i < 20; ++i) {
            const double cx = (100.0 + (i % 5) * (visibleWidth - 200.0) / 4.0) * scale;
            const double cy = height - (100.0 + (i / 5) * 140.0) * scale;
            const double turn = 17.0 * i * 3.14159265358979 / 180.0;
            const double k = 1.0 / scale;
            // Device pixel → texel: undo the position, the turn and the scale.
            eng::raster::Mapping m;
            m.a = k * std::cos(turn);
            m.c = k * std::sin(turn);
            m.b = -m.c;
            m.d = m.a;
            m.tx = side / 2.0 - m.a * cx - m.c * cy;
            m.ty = side / 2.0 - m.b * cx - m.d * cy;
            const double reach = side * scale * 0.75;
            eng::raster::Paint paint;
            paint.g = static_cast<uint8_t>(255 - i * 8);
            paint.b = 200;
            eng::raster::drawQuad(target, source, m, int(cx - reach), int(cy - reach),
                                  int(cx + reach) + 1, int(cy + reach) + 1,
                                  eng::raster::Edge::Transparent, true, paint);
        }
    };
    benchsupport::timeAgainstCopy(state, "frame_ms", frame.size() * 4, [&] {
        draw();
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    });
}

BENCHMARK(BM_RenderFrame)->Args({1136, 640})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameScreen)->Args({1136, 640})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatedQuads)->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
