// How long the renderer takes for one whole frame of a scene: what the web build's benchmark
// times in the page and, with the same code, in the native program.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/CairoRenderer.h"

namespace eng {

// The median of `frames` samples of whole frames (no partial redraw: the same frame again costs
// as much), in milliseconds, after one that warms the caches; partial redraw is as before
// afterwards. A browser's clock moves in steps of a tenth of a millisecond, about the time a
// small frame takes: each sample is the mean of as many frames in a row as last 5 ms.
inline double medianFrameMilliseconds(CairoRenderer& renderer, Scene* scene, int frames) {
    if (scene == nullptr || frames <= 0) {
        return 0.0;
    }
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    const bool partial = renderer.isPartialRedraw();
    renderer.setPartialRedraw(false);
    renderer.renderScene(scene);
    // By the quickest of a few frames, so one slow frame (a collection, another program)
    // does not leave the samples as short as the clock's steps.
    double quickest = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        renderer.renderScene(scene);
        quickest = std::min(quickest, since(start));
    }
    const int batch =
        std::clamp(static_cast<int>(std::ceil(5.0 / std::max(quickest, 0.05))), 1, 100);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        for (int j = 0; j < batch; ++j) {
            renderer.renderScene(scene);
        }
        ms.push_back(since(start) / batch);
    }
    renderer.setPartialRedraw(partial);
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

}  // namespace eng
