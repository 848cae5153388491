// The two pictures the end of a visit makes, beside the time to copy one frame of the same
// size in memory, measured in the same run: the dress-up photo (the screen without its buttons
// into a picture of the screen) and the design screen's saved picture (photo, background,
// frame and a drawing scaled to the window's pixels and read back as an image, before the
// JPEG encoder). Counters: picture_ms, memcpy_ms and ratio = picture_ms / memcpy_ms.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <cstring>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/DesignSpace.h"
#include "Classes/draw/WriteTouchNode.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/DressLayer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Render.h"

namespace {

void BM_DressPhoto(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    benchsupport::withDressUp(width, height, [&](eng::HeadlessDriver&, DressLayer* dress) {
        const size_t bytes =
            static_cast<size_t>(SCREEN_SIZE.width) * static_cast<size_t>(SCREEN_SIZE.height) * 4;
        benchsupport::timeAgainstCopy(state, "picture_ms", bytes, [&] {
            eng::RenderTexture* photo = dress->takePhoto();
            benchmark::DoNotOptimize(photo);
        });
    });
}

void BM_DesignSavedPicture(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    benchsupport::withDesignScreen(width, height, [&](eng::HeadlessDriver&, DesignLayer* design) {
        WriteTouchNode* canvas = design->getWriteNode();
        canvas->setPenType(WriteNode::PenTypeHighlighter);
        canvas->setPenColor(eng::Color4B(240, 120, 40, 255));
        const eng::Vec2 from(SCREEN_SIZE.width * 0.2f, SCREEN_SIZE.height * 0.2f);
        canvas->touchBegan(from);
        eng::Vec2 last = from;
        for (int i = 1; i <= 20; ++i) {
            const eng::Vec2 p = from + eng::Vec2(i * 20.0f, (i % 2) * 40.0f);
            canvas->touchMoved(p, last);
            last = p;
        }
        canvas->touchEnded(last);
        benchsupport::timeAgainstCopy(state, "picture_ms", static_cast<size_t>(width) * height * 4,
                                      [&] {
                                          eng::Image* picture = design->renderPicture();
                                          benchmark::DoNotOptimize(picture);
                                          picture->release();
                                      });
    });
}

BENCHMARK(BM_DressPhoto)->Args({1136, 640})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignSavedPicture)
    ->Args({1136, 640})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
