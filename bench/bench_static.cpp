// A screen where almost nothing moves: the home screen, frame after frame, with only the halo
// around the play button turning. Timed in the same run by one renderer that redraws only what
// changed since its last frame and by one that draws every frame whole.
// Counters: partial_ms, full_ms, ratio = partial_ms / full_ms (the aim is at most 1/3 at
// 1920 × 1080) and changed_pct, the share of the frame drawn again.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "Classes/AppDelegate.h"
#include "Classes/layers/HomeLayer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Render.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_HomeScreenHaloOnly(benchmark::State& state) {
    const float width = static_cast<float>(state.range(0));
    const float height = static_cast<float>(state.range(1));
    const std::filesystem::path settings =
        std::filesystem::temp_directory_path() / "kidsvet-bench-static.json";
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    eng::UserDefault::getInstance()->setFilePath(settings.string());
    eng::RecordingAudio::install();
    eng::Log::setSink([](eng::LogLevel, const std::string&) {});
    eng::Director::getInstance()->reset();
    auto driver = std::make_unique<eng::HeadlessDriver>(width, height);
    auto app = std::make_unique<AppDelegate>();
    if (!driver->launch(*app)) {
        state.SkipWithError("the game did not launch");
        return;
    }
    driver->advance(2.f);  // the entrance animations are over; only the halo turns
    eng::CairoRenderer partial;
    eng::CairoRenderer full;
    full.setPartialRedraw(false);
    partial.setFrameFromView();
    full.setFrameFromView();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    partial.renderScene(scene);
    full.renderScene(scene);

    double partialMs = 0, fullMs = 0, changed = 0;
    int64_t frames = 0;
    const double area = double(width) * height;
    for (auto _ : state) {
        driver->advance(1.f / 60.f);
        Clock::time_point start = Clock::now();
        partial.renderScene(scene);
        partialMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        start = Clock::now();
        full.renderScene(scene);
        fullMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        for (const auto& r : partial.getChangedRects()) {
            changed += double(r.x1 - r.x0) * (r.y1 - r.y0) / area;
        }
        ++frames;
    }
    frames = std::max<int64_t>(1, frames);
    state.counters["partial_ms"] = partialMs / frames;
    state.counters["full_ms"] = fullMs / frames;
    state.counters["ratio"] = partialMs / fullMs;
    state.counters["changed_pct"] = 100.0 * changed / frames;

    eng::Director::getInstance()->reset();
    driver.reset();
    app.reset();
    eng::Log::setSink(nullptr);
    eng::AudioEngine::setInstance(nullptr);
    std::error_code ec;
    std::filesystem::remove(settings, ec);
}

BENCHMARK(BM_HomeScreenHaloOnly)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
