// Start-up: from nothing to the first frame of the home screen drawn, headless, at the window
// sizes a child's tablet or a desktop has: the game set up (settings, texts, the layout, the
// home screen built), its pictures read and the first frame drawn through the software
// renderer. Every round starts cold: no picture is decoded yet. Counters: first_frame_ms (the
// mean of the rounds) and decoded_mb (pixels decoded for that frame).

#include <benchmark/benchmark.h>

#include <chrono>

#include "Classes/AppDelegate.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Render.h"

namespace {

void BM_FirstFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    eng::Log::setSink([](eng::LogLevel, const std::string&) {});
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    eng::RecordingAudio::install()->setHistoryLimit(0);
    double totalMs = 0, decodedMb = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        eng::TextureCache::getInstance()->removeAllTextures();
        const auto start = std::chrono::steady_clock::now();
        {
            eng::HeadlessDriver driver(static_cast<float>(width), static_cast<float>(height));
            AppDelegate app;
            app.setCurrentLanguageCode("en");
            driver.launch(app);
            eng::CairoRenderer* renderer = driver.attachRenderer();
            renderer->renderScene(eng::Director::getInstance()->getRunningScene());
            totalMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            decodedMb = double(eng::TextureCache::getInstance()->getPixelBytes()) / (1 << 20);
            ++rounds;
            eng::Director::getInstance()->reset();
        }
    }
    state.counters["first_frame_ms"] = totalMs / double(std::max<int64_t>(1, rounds));
    state.counters["decoded_mb"] = decodedMb;
    eng::AudioEngine::setInstance(nullptr);
    eng::Log::setSink(nullptr);
}

}  // namespace

BENCHMARK(BM_FirstFrame)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Args({2048, 1536})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK_MAIN();
