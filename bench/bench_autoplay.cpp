// A whole visit played headless by the robot player, from the home screen to the saved
// picture and back to the pet selection, against the game time it covers (what a child would
// spend on it in real time). Counters: game_s (game seconds of the visit), wall_ms, and
// realtime_ratio = game seconds per wall second. No screenshots are taken.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "Classes/AppDelegate.h"
#include "Classes/bridge/PlatformBridge.h"
#include "app/Autoplay.h"
#include "app/SceneDump.h"
#include "app/ScriptRunner.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"

namespace {

void BM_AutoplayVisit(benchmark::State& state) {
    const int pet = static_cast<int>(state.range(0));
    const unsigned seed = static_cast<unsigned>(state.range(1));
    eng::Log::setSink([](eng::LogLevel, const std::string&) {});
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    const std::filesystem::path pictures =
        std::filesystem::temp_directory_path() / "kidsvet_bench_autoplay";
    double gameSeconds = 0, wallMs = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(pictures);
        DeviceServices::getInstance()->setStoragePath(pictures.string());
        eng::RecordingAudio::install()->setHistoryLimit(0);
        eng::Random::seed(seed);
        eng::HeadlessDriver driver(1136, 640);
        AppDelegate app;
        app.setCurrentLanguageCode("en");
        driver.launch(app);
        kv::ScriptRunner runner(driver, "");
        kv::Autoplay::Settings settings;
        settings.pet = pet;
        settings.seed = seed;
        kv::Autoplay robot(settings);
        eng::Director* director = eng::Director::getInstance();
        const double startGame = director->getTotalTime();
        const auto start = std::chrono::steady_clock::now();
        while (!robot.done() && director->getTotalTime() - startGame < 600) {
            for (const kv::ScriptCommand& c :
                 robot.next(kv::dumpScene(director->getRunningScene()))) {
                runner.runOne(c, nullptr);
            }
        }
        wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
        gameSeconds = director->getTotalTime() - startGame;
        if (!robot.done()) {
            state.SkipWithError(("robot stuck: " + robot.status()).c_str());
        }
        director->end();
        driver.stepFrame();
    }
    state.counters["game_s"] = gameSeconds;
    state.counters["wall_ms"] = wallMs;
    state.counters["realtime_ratio"] = gameSeconds / (wallMs / 1000.0);
    std::filesystem::remove_all(pictures);
}

}  // namespace

// Rover with a fracture (the shortest treatment), Miss Pirss with a rash (the longest).
BENCHMARK(BM_AutoplayVisit)
    ->Args({0, 3})
    ->Args({3, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
