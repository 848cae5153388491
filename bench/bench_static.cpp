// A screen where almost nothing moves: the home screen, frame after frame, with only the halo
// around the play button turning. Timed in the same run by a renderer that redraws only what
// changed since its last frame and by one that draws every frame whole.
//
// Each renderer draws its own stretch of frames of a freshly launched game (the same frames for
// both: the game starts the same way every time), as the window's one renderer does, and is
// timed once it has settled;
// a second case draws the two frame by frame, turn about, which also makes each pay for the
// other's use of the caches.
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
#include "engine/render/CairoRenderer.h"
#include "engine/render/Render.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWarmFrames = 10;  // drawn first, untimed: caches built on first use
constexpr int kFrames = 180;     // a whole turn of the halo

// The game launched headless at a frame size, its entrance animations over.
class Home {
public:
    Home(float width, float height) {
        eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
        eng::UserDefault::getInstance()->setFilePath(_settings.string());
        eng::RecordingAudio::install();
        eng::Log::setSink([](eng::LogLevel, const std::string&) {});
        eng::Director::getInstance()->reset();
        _driver = std::make_unique<eng::HeadlessDriver>(width, height);
        _app = std::make_unique<AppDelegate>();
        _ok = _driver->launch(*_app);
        if (_ok) {
            _driver->advance(2.f);  // only the halo turns from here on
        }
    }
    ~Home() {
        eng::Director::getInstance()->reset();
        _driver.reset();
        _app.reset();
        eng::Log::setSink(nullptr);
        eng::AudioEngine::setInstance(nullptr);
        std::error_code ec;
        std::filesystem::remove(_settings, ec);
    }
    bool ok() const { return _ok; }
    void advance() { _driver->advance(1.f / 60.f); }
    eng::Scene* scene() const { return eng::Director::getInstance()->getRunningScene(); }

private:
    std::filesystem::path _settings =
        std::filesystem::temp_directory_path() / "kidsvet-bench-static.json";
    std::unique_ptr<eng::HeadlessDriver> _driver;
    std::unique_ptr<AppDelegate> _app;
    bool _ok = false;
};

double changedShare(const eng::CairoRenderer& r, double area) {
    double changed = 0;
    for (const auto& rect : r.getChangedRects()) {
        changed += double(rect.x1 - rect.x0) * (rect.y1 - rect.y0) / area;
    }
    return changed;
}

// Milliseconds a frame over kFrames frames of a fresh game drawn by one renderer; `changed`
// gathers the share of the frame drawn again.
double stretch(float width, float height, bool partial, double& changed, bool& ok) {
    Home home(width, height);
    ok = home.ok();
    if (!ok) {
        return 0;
    }
    eng::CairoRenderer renderer;
    renderer.setPartialRedraw(partial);
    renderer.setFrameFromView();
    for (int i = 0; i < kWarmFrames; ++i) {
        home.advance();
        renderer.renderScene(home.scene());
    }
    double ms = 0;
    for (int i = 0; i < kFrames; ++i) {
        home.advance();
        const Clock::time_point start = Clock::now();
        renderer.renderScene(home.scene());
        ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        changed += changedShare(renderer, double(width) * height);
    }
    return ms / kFrames;
}

void BM_HomeScreenHaloOnly(benchmark::State& state) {
    const float width = static_cast<float>(state.range(0));
    const float height = static_cast<float>(state.range(1));
    double partialMs = 0, fullMs = 0, changed = 0;
    int64_t stretches = 0;
    for (auto _ : state) {
        bool ok = false;
        double unused = 0;
        partialMs += stretch(width, height, true, changed, ok);
        fullMs += stretch(width, height, false, unused, ok);
        if (!ok) {
            state.SkipWithError("the game did not launch");
            return;
        }
        ++stretches;
    }
    stretches = std::max<int64_t>(1, stretches);
    state.counters["partial_ms"] = partialMs / stretches;
    state.counters["full_ms"] = fullMs / stretches;
    state.counters["ratio"] = partialMs / fullMs;
    state.counters["changed_pct"] = 100.0 * changed / (double(stretches) * kFrames);
}

void BM_HomeScreenHaloOnlyTurnAbout(benchmark::State& state) {
    const float width = static_cast<float>(state.range(0));
    const float height = static_cast<float>(state.range(1));
    Home home(width, height);
    if (!home.ok()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    eng::CairoRenderer partial;
    eng::CairoRenderer full;
    full.setPartialRedraw(false);
    partial.setFrameFromView();
    full.setFrameFromView();
    partial.renderScene(home.scene());
    full.renderScene(home.scene());
    double partialMs = 0, fullMs = 0, changed = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        home.advance();
        Clock::time_point start = Clock::now();
        partial.renderScene(home.scene());
        partialMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        start = Clock::now();
        full.renderScene(home.scene());
        fullMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        changed += changedShare(partial, double(width) * height);
        ++frames;
    }
    frames = std::max<int64_t>(1, frames);
    state.counters["partial_ms"] = partialMs / frames;
    state.counters["full_ms"] = fullMs / frames;
    state.counters["ratio"] = partialMs / fullMs;
    state.counters["changed_pct"] = 100.0 * changed / frames;
}

BENCHMARK(BM_HomeScreenHaloOnly)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeScreenHaloOnlyTurnAbout)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
