// A full frame of every screen and stage the game has, drawn by the software renderer, beside
// one copy of a frame of the same size, measured in the same run. The robot player walks
// through visits with each ailment (fracture, fever, bad breath, lice, rash) and every time a
// new stage shows (home, selection, the doctor's tip, the tray, the instruments, each
// treatment, dress-up and its picker, design and its pen picker, dialogs) the frame is drawn
// repeatedly and timed. Counters: <stage>_ratio = frame time / frame copy time, memcpy_ms.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/bridge/PlatformBridge.h"
#include "app/Autoplay.h"
#include "app/SceneDump.h"
#include "app/ScriptRunner.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/CairoRenderer.h"

namespace {

using benchsupport::memcpyMilliseconds;

// The stage a scene shows: its screen, and the most telling pop-up, treatment or viewer in
// it (a dialog over a tip over a treatment over the instruments over the tray).
std::string stageOf(const nlohmann::ordered_json& scene) {
    static const char* const kMarks[] = {
        "kids::KDDialog",      "PenSelectLayer",  "DressSelectLayer",    "DoctorTipLayer",
        "RashTreatLayer",      "LouseTreatLayer", "HalitosisTreatLayer", "FeverTreatLayer",
        "BoneBreakTreatLayer", "Magnify",         "InjureSprite",
    };
    size_t best = std::size(kMarks);
    for (const auto& node : scene["nodes"]) {
        const std::string cls = node.value("class", "");
        for (size_t i = 0; i < best; ++i) {
            if (cls == kMarks[i]) {
                best = i;
            }
        }
    }
    const std::string screen = scene.value("screen", "");
    if (best == std::size(kMarks)) {
        return screen;
    }
    std::string mark = kMarks[best];
    if (mark.rfind("kids::", 0) == 0) {
        mark = mark.substr(6);
    }
    return screen + "_" + mark;
}

void BM_EveryScreen(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    eng::Log::setSink([](eng::LogLevel, const std::string&) {});
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    const std::filesystem::path pictures =
        std::filesystem::temp_directory_path() / "kidsvet_bench_screens";
    std::map<std::string, double> frameMs;
    for (auto _ : state) {
        // Rover: fracture (seed 3), fever (2), bad breath (17), lice (10), rash (1).
        for (unsigned seed : {3u, 2u, 17u, 10u, 1u}) {
            std::filesystem::remove_all(pictures);
            DeviceServices::getInstance()->setStoragePath(pictures.string());
            eng::RecordingAudio::install()->setHistoryLimit(0);
            eng::Random::seed(seed);
            eng::HeadlessDriver driver(static_cast<float>(width), static_cast<float>(height));
            AppDelegate app;
            app.setCurrentLanguageCode("en");
            driver.launch(app);
            eng::CairoRenderer& renderer = *driver.getRenderer();
            renderer.setPartialRedraw(false);  // full frames: the same one again costs as much
            kv::ScriptRunner runner(driver, "");
            kv::Autoplay::Settings settings;
            settings.pet = 0;
            settings.seed = seed;
            kv::Autoplay robot(settings);
            eng::Director* director = eng::Director::getInstance();
            while (!robot.done() && director->getTotalTime() < 600) {
                const auto scene = kv::dumpScene(director->getRunningScene());
                const std::string stage = stageOf(scene);
                if (frameMs.count(stage) == 0) {
                    renderer.setFrameFromView();
                    renderer.renderScene(director->getRunningScene());  // warm the caches
                    const int rounds = 10;
                    const auto start = std::chrono::steady_clock::now();
                    for (int i = 0; i < rounds; ++i) {
                        renderer.renderScene(director->getRunningScene());
                    }
                    frameMs[stage] = std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - start)
                                         .count() /
                                     rounds;
                }
                for (const kv::ScriptCommand& c : robot.next(scene)) {
                    runner.runOne(c, nullptr);
                }
            }
            director->end();
            driver.stepFrame();
        }
    }
    const double copy = memcpyMilliseconds(static_cast<size_t>(width) * height * 4);
    state.counters["memcpy_ms"] = copy;
    for (const auto& [stage, ms] : frameMs) {
        state.counters[stage + "_ratio"] = ms / copy;
    }
    std::filesystem::remove_all(pictures);
}

}  // namespace

BENCHMARK(BM_EveryScreen)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
