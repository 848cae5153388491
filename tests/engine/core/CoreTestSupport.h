// Shared fixture: a fresh director with one running scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace kvtest {

constexpr float kFrame = 1.f / 60.f;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        step();
        ASSERT_TRUE(scene->isRunning());
    }
    void TearDown() override { eng::Director::getInstance()->reset(); }

    // One frame of 1/60 s (or dt).
    void step(float dt = kFrame) { eng::Director::getInstance()->step(dt); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) {
            step();
        }
    }

    eng::Scene* scene = nullptr;
};

// Collects log lines while alive.
struct LogCapture {
    LogCapture() {
        eng::Log::setSink([this](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::WARNING) {
                lines.push_back(line);
            }
        });
    }
    ~LogCapture() { eng::Log::setSink(nullptr); }
    std::vector<std::string> lines;
};

}  // namespace kvtest
