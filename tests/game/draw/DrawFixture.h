// What the canvas tests share: the real pen pictures, a headless driver with a scene holding a
// touch canvas at the world origin (so world points are canvas pixels), pixel read-back of the
// three pictures and the game events a stroke tells.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/draw/WriteTouchNode.h"
#include "Classes/events/GameEvents.h"
#include "engine/core/Core.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Render.h"

namespace drawtest {

struct Pixel {
    int r, g, b, a;
};

// A picture's pixels read back once, addressed like the node: (0, 0) is the bottom-left.
class Picture {
public:
    explicit Picture(eng::RenderTexture* target);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    Pixel at(int x, int y) const;
    // Pixels with any opacity.
    int painted() const;
    // Pixels with any opacity in the column x (all rows).
    int paintedInColumn(int x) const;
    // Columns x0..x1−1 of row y that are painted, as a string of '#' and '.'.
    std::string row(int y, int x0, int x1) const;

private:
    eng::Image* m_image;
};

// A recorded game event.
struct Told {
    std::string event;
    GameEvents::Fields fields;
};

class DrawTest : public ::testing::Test {
protected:
    static constexpr float kWidth = 960.f;
    static constexpr float kHeight = 640.f;

    void SetUp() override;
    void TearDown() override;

    // Lines logged since SetUp that contain `text`.
    int countLog(const std::string& text) const;
    // Events told since SetUp with this name.
    std::vector<Told> told(const std::string& event) const;

    std::unique_ptr<eng::HeadlessDriver> driver;
    eng::Scene* scene = nullptr;
    WriteTouchNode* canvas = nullptr;
    std::vector<std::string> logLines;
    std::vector<Told> events;
    int observer = -1;
};

}  // namespace drawtest
