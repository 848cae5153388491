// Draws the running scene with two renderers frame after frame: one redraws only what changed
// since its last frame, the other draws every frame whole. Their frames must agree in every
// pixel; `partialFrames` counts the frames that were in fact drawn in part.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/CairoRenderer.h"

namespace shelltest {

class RedrawCheck {
public:
    RedrawCheck() { m_full.setPartialRedraw(false); }

    // One frame of the running scene from both; a failure names `step`.
    void frame(const std::string& step) {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        ASSERT_NE(scene, nullptr) << step;
        const eng::Size size = eng::Director::getInstance()->getView()->getFrameSize();
        if (m_partial.getFrameWidth() != static_cast<int>(size.width) ||
            m_partial.getFrameHeight() != static_cast<int>(size.height)) {
            m_partial.setFrameFromView();
            m_full.setFrameFromView();
        }
        m_partial.renderScene(scene);
        m_full.renderScene(scene);
        ++frames;
        if (!m_partial.wasFullRedraw()) {
            ++partialFrames;
        }
        const int w = m_partial.getFrameWidth();
        const int h = m_partial.getFrameHeight();
        const uint32_t* a = pixels(m_partial);
        const uint32_t* b = pixels(m_full);
        int differing = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (a[y * w + x] != b[y * w + x]) {
                    if (differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << step << ": first at (" << firstX << ", " << firstY << ")";
    }

    // `n` frames of `dt` seconds each through `advance`, each checked.
    template <typename Advance>
    void run(int n, float dt, Advance&& advance, const std::string& step) {
        for (int i = 0; i < n; ++i) {
            advance(dt);
            frame(step + " #" + std::to_string(i));
        }
    }

    int frames = 0;
    int partialFrames = 0;

private:
    static const uint32_t* pixels(const eng::CairoRenderer& r) {
        return pixman_image_get_data(r.getFrameTexture()->getPixmanImage());
    }

    eng::CairoRenderer m_partial;
    eng::CairoRenderer m_full;
};

}  // namespace shelltest
