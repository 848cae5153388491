// Brush stamping of the pen canvas: one 300-unit finger move with the highlighter (pen 2: an
// outline stamp and a brush stamp every unit, 600 stamps) into 1920 × 1080 pictures.
//
// Three ways, timed in the same run on the same canvas, brushes and points:
//   sprite_ms  one short-lived sprite per stamp point, each drawn on its own (the plain way);
//   warm_ms    WriteNode::touchMoved, the runs handed to the renderer whole, with the brush
//              placements already prepared by earlier strokes of the same pen;
//   cold_ms    the same at a brush size never seen before, so every placement is prepared
//              within the move.
// The pen keeps its own colours: an opaque brush over an outline of alpha 5.
// Counters: ratio = sprite_ms / warm_ms and ratio_cold = sprite_ms / cold_ms (the aim is at
// least 10 for both), and lift_ms, the flattening of the two layers at the finger's lift.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Classes/draw/WriteNode.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The plain way: every point gets its own sprite with the brush's frame, scale, tint and
// opacity, placed and drawn on its own.
void stampSpritePerPoint(eng::RenderTexture* canvas, eng::Sprite* brush,
                         const std::vector<eng::Vec2>& points) {
    canvas->begin();
    for (const eng::Vec2& p : points) {
        eng::Sprite* copy = eng::Sprite::createWithSpriteFrame(brush->getSpriteFrame());
        copy->setScale(brush->getScale());
        copy->setColor(brush->getColor());
        copy->setOpacity(brush->getOpacity());
        copy->setPosition(p);
        copy->visit(eng::RenderTexture::getOffscreenRenderer(), eng::AffineTransform::IDENTITY,
                    eng::RenderState());
    }
    canvas->end();
}

void BM_HighlighterStroke300(benchmark::State& state) {
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    eng::FileUtils::getInstance()->setSearchPaths({"res-normal"});
    WriteNode* canvas = WriteNode::create(eng::Size(1920, 1080));
    canvas->retain();
    canvas->setPenType(WriteNode::PenTypeHighlighter, "", "");
    // A diagonal move, so the stamps fall on every quarter-pixel placement.
    const eng::Vec2 from(1200, 800);
    const eng::Vec2 to(from.x - 240, from.y - 180);
    canvas->touchBegan(from);
    canvas->touchMoved(to, from);  // warm-up: caches, scratch buffers
    double spriteMs = 0, warmMs = 0, coldMs = 0, liftMs = 0;
    int64_t rounds = 0;
    int size = 0;
    for (auto _ : state) {
        // The plain way, on the brushes as the touch-down left them.
        Clock::time_point start = Clock::now();
        const std::vector<eng::Vec2> points = canvas->interpolate(to, from, 1.f);
        stampSpritePerPoint(canvas->getStrokeCanvas(), canvas->getStrokeBrush(), points);
        stampSpritePerPoint(canvas->getBrushCanvas(), canvas->getBrush(), points);
        eng::AutoreleasePool::getInstance()->clear();
        spriteMs += msSince(start);

        start = Clock::now();
        canvas->touchMoved(to, from);
        warmMs += msSince(start);

        start = Clock::now();
        canvas->touchEnded(to);
        liftMs += msSince(start);

        // 50 sizes a hair apart in turn: more than the renderer keeps placements for.
        canvas->setPenScale(1.f - 0.001f * static_cast<float>(size));
        size = (size + 1) % 50;
        canvas->touchBegan(from);
        start = Clock::now();
        canvas->touchMoved(to, from);
        coldMs += msSince(start);
        ++rounds;
    }
    const double n = static_cast<double>(std::max<int64_t>(1, rounds));
    state.counters["sprite_ms"] = spriteMs / n;
    state.counters["warm_ms"] = warmMs / n;
    state.counters["cold_ms"] = coldMs / n;
    state.counters["lift_ms"] = liftMs / n;
    state.counters["ratio"] = spriteMs / warmMs;
    state.counters["ratio_cold"] = spriteMs / coldMs;
    state.counters["stamps"] = 2.0 * canvas->interpolate(to, from, 1.f).size();
    canvas->release();
    eng::AutoreleasePool::getInstance()->clear();
}

BENCHMARK(BM_HighlighterStroke300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
