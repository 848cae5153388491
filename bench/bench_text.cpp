// Building a screen's texts the way a layout file does (create, then font size, area,
// alignments, colour and string one setter at a time) and drawing it once. The lazy path is
// the engine's: the text is laid out once when measured and rasterised once when drawn. The
// eager path forces layout and rasterising after every setter, as every setter once did.
// Prints texts per millisecond and eager / lazy, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/CairoRenderer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"

namespace {

constexpr int kTexts = 40;

struct Screen {
    eng::CairoRenderer renderer;
    eng::RefPtr<eng::ui::Layout> panel;
};

// Asks for the size and draws the label alone: layout and rasterising happen now.
void force(eng::CairoRenderer& renderer, eng::ui::Text* text) {
    benchmark::DoNotOptimize(text->getContentSize());
    renderer.renderScene(text->getVirtualRenderer());
}

void buildAndDraw(Screen& s, bool eager) {
    s.panel = eng::ui::Layout::create();
    s.panel->setContentSize(eng::Size(960, 640));
    for (int i = 0; i < kTexts; ++i) {
        eng::ui::Text* t = eng::ui::Text::create("", "", 20.f);
        auto step = [&] {
            if (eager) {
                force(s.renderer, t);
            }
        };
        step();
        t->setFontSize(24.f + static_cast<float>(i % 4));
        step();
        t->setTextAreaSize(eng::Size(300, 80));
        step();
        t->setTextHorizontalAlignment(eng::TextHAlignment::CENTER);
        step();
        t->setTextVerticalAlignment(eng::TextVAlignment::CENTER);
        step();
        t->setTextColor(eng::Color4B(40, 60, 120, 255));
        t->setString("Give the puppy a bath, number " + std::to_string(i));
        step();
        t->setPosition(eng::Vec2(160.f + 320.f * static_cast<float>(i % 3),
                                 40.f + 15.f * static_cast<float>(i)));
        s.panel->addChild(t);
    }
    s.renderer.renderScene(s.panel.get());
}

void setUp(Screen& s) {
    eng::Director::getInstance()->reset();
    s.renderer.setFrame(960, 640, 1.f);
}

double secondsPerBuild(Screen& s, bool eager, int reps) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    for (int r = 0; r < reps; ++r) {
        buildAndDraw(s, eager);
        eng::AutoreleasePool::getInstance()->clear();
    }
    return std::chrono::duration<double>(clock::now() - start).count() / reps;
}

void BM_BuildAndDrawLayoutTexts(benchmark::State& state) {
    Screen s;
    setUp(s);
    for (auto _ : state) {
        buildAndDraw(s, false);
        eng::AutoreleasePool::getInstance()->clear();
    }
    const int reps = 5;
    const double lazy = secondsPerBuild(s, false, reps);
    const double eager = secondsPerBuild(s, true, reps);
    state.counters["texts_per_ms"] = kTexts / (lazy * 1000.0);
    state.counters["eager_vs_lazy"] = eager / lazy;
    s.panel = nullptr;
    eng::Director::getInstance()->reset();
}
BENCHMARK(BM_BuildAndDrawLayoutTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
