// A full frame of every screen and stage the game has, drawn by the software renderer, beside
// one copy of a frame of the same size, measured in the same run. The robot player walks
// through visits with each ailment (fracture, fever, bad breath, lice, rash) and every time a
// new stage shows (home, selection, the doctor's tip, the tray, the instruments, each
// treatment, dress-up and its picker, design and its pen picker, dialogs) the frame is drawn
// repeatedly and timed. Counters: <stage>_cold_ratio = whole frame time / the time of one copy of
// a frame (memcpy_ms). BM_StrokeFrame draws a stroke on the design screen, a few stamps a
// frame, with the window's partial redraw: stroke_frame_ratio = stroke frame / whole frame.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/DesignSpace.h"
#include "Classes/draw/WriteTouchNode.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/DressLayer.h"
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

// While it lives, what the game prints (a saved picture's name) goes nowhere: the bench's
// output is its counters.
class QuietOutput {
public:
    QuietOutput() {
        std::fflush(stdout);
        _saved = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    }
    ~QuietOutput() {
        std::fflush(stdout);
        if (_saved >= 0) {
            ::dup2(_saved, STDOUT_FILENO);
            ::close(_saved);
        }
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int _saved = -1;
};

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
        const QuietOutput quiet;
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
                    // The median of a few frames: a machine shared with other work stalls
                    // now and then.
                    std::vector<double> ms;
                    for (int i = 0; i < 11; ++i) {
                        const auto start = std::chrono::steady_clock::now();
                        renderer.renderScene(director->getRunningScene());
                        ms.push_back(std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
                    }
                    std::nth_element(ms.begin(), ms.begin() + 5, ms.end());
                    frameMs[stage] = ms[5];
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
        state.counters[stage + "_cold_ratio"] = ms / copy;
    }
    std::filesystem::remove_all(pictures);
}

// A stroke on the design screen (over Rover's photo), drawn frame by frame as a finger moves:
// each frame adds a few stamps, and the window's renderer redraws what changed. Its cost
// against the same frame drawn whole.
void BM_StrokeFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    double strokeMs = 0, wholeMs = 0, changed = 0;
    benchsupport::withDesignScreen(
        width, height, [&](eng::HeadlessDriver& driver, DesignLayer* design) {
            eng::Director* director = eng::Director::getInstance();
            // The window's renderer, which redraws what changed, and one that draws every frame
            // whole, each keeping its own last frame.
            eng::CairoRenderer& partial = *driver.getRenderer();
            partial.setFrameFromView();
            partial.setPartialRedraw(true);
            eng::CairoRenderer whole;
            whole.setFrameFromView();
            whole.setPartialRedraw(false);
            WriteTouchNode* canvas = design->getWriteNode();
            canvas->setPenType(WriteNode::PenTypeHighlighter);
            canvas->setPenColor(eng::Color4B(240, 120, 40, 255));
            const eng::Vec2 from(SCREEN_SIZE.width * 0.3f, SCREEN_SIZE.height * 0.3f);
            eng::Vec2 last = from;
            int step = 0;
            const auto timed = [&](eng::CairoRenderer& renderer) {
                const auto start = std::chrono::steady_clock::now();
                renderer.renderScene(director->getRunningScene());
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 start)
                    .count();
            };
            // One frame of the stroke: the finger moves on, the scene steps, both draw the frame.
            const auto strokeFrame = [&](bool count) {
                ++step;
                const eng::Vec2 p = from + eng::Vec2(static_cast<float>(step % 200) * 2.0f,
                                                     30.0f * std::sin(step * 0.1f));
                canvas->touchMoved(p, last);
                last = p;
                director->getScheduler()->update(1.0f / 60);
                const double partMs = timed(partial);
                const double allMs = timed(whole);
                if (count) {
                    strokeMs += partMs;
                    wholeMs += allMs;
                    int64_t area = 0;
                    for (const auto& r : partial.getChangedRects()) {
                        area += int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
                    }
                    changed += double(area) / (double(width) * height);
                }
            };
            canvas->touchBegan(from);
            for (int i = 0; i < 5; ++i) {
                strokeFrame(false);
            }
            int rounds = 0;
            for (auto _ : state) {
                strokeFrame(true);
                ++rounds;
            }
            canvas->touchEnded(last);
            strokeMs /= std::max(1, rounds);
            wholeMs /= std::max(1, rounds);
            changed /= std::max(1, rounds);
        });
    state.counters["stroke_ms"] = strokeMs;
    state.counters["whole_ms"] = wholeMs;
    state.counters["stroke_frame_ratio"] = strokeMs / wholeMs;
    state.counters["changed_share"] = changed;
}

}  // namespace

BENCHMARK(BM_EveryScreen)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Args({2048, 1536})
    ->Args({2400, 1100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_StrokeFrame)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

BENCHMARK_MAIN();
