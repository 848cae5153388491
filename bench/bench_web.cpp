// The native half of the web build's benchmark (node web/bench.mjs): whole frames of the
// screens the page draws, reached by the same lines, at the same frame sizes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/bridge/PlatformBridge.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/web/FrameTiming.h"
#include "engine/render/CairoRenderer.h"

namespace {

// Each screen and the lines that lead to it from the one before (as in web/bench.mjs).
const std::vector<std::pair<std::string, std::vector<std::string>>> kScreens = {
    {"HomeLayer", {"wait 1"}},
    {"SelectLayer", {"tap home_btn_play", "wait 2"}},
    {"GameLayer", {"tap select_1", "wait 3"}},
};

// Plays one headless game through kScreens from start to end: each screen's lines start from
// wherever the previous screen's lines left the game, so the order of the table matters and one
// failing line ends the whole run.
void BM_WebScreens(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    eng::Log::setSink([](eng::LogLevel, const std::string&) {});
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    // The width in the name gives each frame size its own storage folder, for example
    // kidsvet_bench_web_1136 and kidsvet_bench_web_1920.
    const std::filesystem::path pictures =
        std::filesystem::temp_directory_path() / ("kidsvet_bench_web_" + std::to_string(width));
    for (auto _ : state) {
        DeviceServices::getInstance()->setStoragePath(pictures.string());
        eng::RecordingAudio::install()->setHistoryLimit(0);
        // Seeded before the launch, so that each pass draws from the same random sequence.
        eng::Random::seed(1);
        eng::HeadlessDriver driver(static_cast<float>(width), static_cast<float>(height));
        AppDelegate app;
        app.setCurrentLanguageCode("en");
        driver.launch(app);
        kv::ScriptRunner runner(driver, "");
        int number = 0;
        for (const auto& [screen, lines] : kScreens) {
            for (const std::string& line : lines) {
                kv::ScriptCommand command;
                std::string problem;
                // The line number runs on across screens: "wait 1" is 1, "tap home_btn_play" is 2
                // and "wait 3" is 5. A line that fails to parse is never run, and either failure
                // leaves its reason in problem.
                if (!kv::parseScriptLine(line, ++number, &command, &problem) ||
                    !runner.runOne(command, &problem)) {
                    state.SkipWithError((line + ": " + problem).c_str());
                    return;
                }
            }
            // Assigned rather than summed, so a further pass would overwrite HomeLayer_ms and the
            // others; this fits the single iteration registered below.
            state.counters[screen + "_ms"] = eng::medianFrameMilliseconds(
                *driver.getRenderer(), eng::Director::getInstance()->getRunningScene(), 11);
        }
        eng::Director::getInstance()->end();
        driver.stepFrame();
    }
    std::filesystem::remove_all(pictures);
}

}  // namespace

// The time column covers the whole pass, launch and scripted waits included; the cost of a frame
// is in the counters.
BENCHMARK(BM_WebScreens)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
