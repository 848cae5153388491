// How long the renderer takes for one whole frame of a scene: what the web build's benchmark
// times in the page and, with the same code, in the native program.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/CairoRenderer.h"

namespace eng {

// The median of `frames` whole frames (no partial redraw: the same frame again costs as much),
// in milliseconds, after one that warms the caches; partial redraw is as before afterwards.
inline double medianFrameMilliseconds(CairoRenderer& renderer, Scene* scene, int frames) {
    if (scene == nullptr || frames <= 0) {
        return 0.0;
    }
    const bool partial = renderer.isPartialRedraw();
    renderer.setPartialRedraw(false);
    renderer.renderScene(scene);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        renderer.renderScene(scene);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    renderer.setPartialRedraw(partial);
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    return ms[ms.size() / 2];
}

}  // namespace eng
