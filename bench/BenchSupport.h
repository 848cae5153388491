// What the benchmarks share: the yardstick every frame is measured against, one copy of a
// frame of the same size in memory, the timing of a frame against it, and the set-up of the
// dress-up and design screens.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/layers/DesignLayer.h"
#include "Classes/layers/DressLayer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"

namespace benchsupport {

// Milliseconds to copy `bytes` once (the mean of 20 copies, kept from being optimised away).
inline double memcpyMilliseconds(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    const int rounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        a[i] = b[bytes - 1 - i];
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count() / rounds;
}

// Times `make` call after call (after one call to warm caches and scratch buffers) and sets
// the counters `counter` (its mean milliseconds), memcpy_ms (one copy of `frameBytes`) and ratio
// (the one over the other).
template <typename Make>
void timeAgainstCopy(benchmark::State& state, const char* counter, size_t frameBytes, Make make) {
    make();
    const double copyMs = memcpyMilliseconds(frameBytes);
    double totalMs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        make();
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        ++rounds;
    }
    const double ms = totalMs / std::max<int64_t>(1, rounds);
    state.counters[counter] = ms;
    state.counters["memcpy_ms"] = copyMs;
    state.counters["ratio"] = ms / copyMs;
}

// Runs `body(driver, dress)` with a launched game at width × height and the dress-up screen of
// Rover in an outfit with three stickers on the stage.
template <typename Body>
void withDressUp(int width, int height, Body body) {
    eng::Log::setSink([](eng::LogLevel, const std::string&) {});
    eng::FileUtils::getInstance()->setResourceRoot(KV_SOURCE_RESOURCE_DIR);
    eng::RecordingAudio::install()->setHistoryLimit(0);
    {
        eng::HeadlessDriver driver(static_cast<float>(width), static_cast<float>(height));
        AppDelegate app;
        app.setCurrentLanguageCode("en");
        driver.launch(app);
        DressLayer* dress = DressLayer::create("config/dressup.json", MODEL_DOG1);
        eng::Director::getInstance()->replaceScene(dress->createScene());
        driver.stepFrame();
        dress->onGridItemClick("clothes1", 3);
        for (int i : {0, 5, 11}) {
            dress->onGridItemClick("decoration", i);
        }
        driver.advance(0.5f);
        body(driver, dress);
        eng::Director::getInstance()->reset();
    }
    eng::AudioEngine::setInstance(nullptr);
    eng::Log::setSink(nullptr);
}

// Runs `body(driver, design)` on the design screen over that dress-up's photo, past the
// screen's entrance.
template <typename Body>
void withDesignScreen(int width, int height, Body body) {
    withDressUp(width, height, [&](eng::HeadlessDriver& driver, DressLayer* dress) {
        DesignLayer* design = DesignLayer::create("config/design.json", dress->takePhoto());
        eng::Director::getInstance()->replaceScene(design->createScene());
        driver.advance(1.0f);
        body(driver, design);
    });
}

}  // namespace benchsupport
