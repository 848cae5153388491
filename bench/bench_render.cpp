// One full frame of a representative scene through the software renderer, beside the time to
// copy one frame of the same size in memory, measured in the same run.
//
// Scene: an opaque full-screen background, 20 sprites of 200 × 200 units rotated and tinted,
// one clipping node with a 200 × 200 stencil over full-screen content, and a label. Counters:
// frame_ms, memcpy_ms and ratio = frame_ms / memcpy_ms (the aim is below 4 at 1920 × 1080).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/core/Core.h"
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

double memcpyMilliseconds(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    const int rounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        a[i] = b[bytes - 1 - i];
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / rounds;
}

void BM_RenderFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    eng::View* view = director->getOpenGLView();
    view->setFrameSize(float(width), float(height));
    const float scale = height / 640.f;
    view->setDesignResolutionSize(width / scale, 640.f, eng::ResolutionPolicy::NO_BORDER);
    const eng::Size visible = director->getVisibleSize();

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

    renderer.renderScene(scene);  // warm-up: caches, scratch buffers
    const double copyMs = memcpyMilliseconds(static_cast<size_t>(width) * height * 4);
    double totalMs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        renderer.renderScene(scene);
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        ++frames;
    }
    const double frameMs = totalMs / std::max<int64_t>(1, frames);
    state.counters["frame_ms"] = frameMs;
    state.counters["memcpy_ms"] = copyMs;
    state.counters["ratio"] = frameMs / copyMs;
    scene->release();
    eng::AutoreleasePool::getInstance()->clear();
}

BENCHMARK(BM_RenderFrame)->Args({1136, 640})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
