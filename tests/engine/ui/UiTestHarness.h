#pragma once
// A running scene, fixture search paths, captured log lines and real touches through the
// view's input entry points (design units; the default view maps them one to one).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"

namespace uitest {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Director::getInstance()->reset();
        eng::FileUtils::getInstance()->setResourceRoot(KV_TEST_FIXTURES);
        eng::FileUtils::getInstance()->setSearchPaths({KV_TEST_FIXTURES});
        eng::Log::setSink([this](eng::LogLevel level, const std::string& line) {
            if (level >= eng::LogLevel::WARNING) {
                logLines.push_back(line);
            }
        });
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        step();
    }

    void TearDown() override {
        eng::Log::setSink(nullptr);
        eng::Director::getInstance()->reset();
        eng::AutoreleasePool::getInstance()->clear();
    }

    // One frame of 1/60 s.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            eng::Director::getInstance()->step(1.f / 60.f);
        }
    }

    // Design point (y up) to the frame pixel the view expects (y down).
    static float frameY(float y) {
        return eng::Director::getInstance()->getView()->getFrameSize().height - y;
    }
    void touchDown(float x, float y, int id = 1) {
        eng::Director::getInstance()->getView()->handleTouchBegin(id, x, frameY(y));
        step();
    }
    void touchMove(float x, float y, int id = 1) {
        eng::Director::getInstance()->getView()->handleTouchMove(id, x, frameY(y));
        step();
    }
    void touchUp(float x, float y, int id = 1) {
        eng::Director::getInstance()->getView()->handleTouchEnd(id, x, frameY(y));
        step();
    }
    void touchCancel(float x, float y, int id = 1) {
        eng::Director::getInstance()->getView()->handleTouchCancel(id, x, frameY(y));
        step();
    }
    void tap(float x, float y) {
        touchDown(x, y);
        touchUp(x, y);
    }
    // A drag from one point to another in `moves` equal steps, then lifted there.
    void drag(eng::Vec2 from, eng::Vec2 to, int moves = 5) {
        touchDown(from.x, from.y);
        for (int i = 1; i <= moves; ++i) {
            eng::Vec2 p = from.lerp(to, static_cast<float>(i) / moves);
            touchMove(p.x, p.y);
        }
        touchUp(to.x, to.y);
    }

    eng::Scene* scene = nullptr;
    std::vector<std::string> logLines;
};

// Readable names for recorded touch events.
inline const char* name(eng::ui::Widget::TouchEventType t) {
    switch (t) {
        case eng::ui::Widget::TouchEventType::BEGAN:
            return "began";
        case eng::ui::Widget::TouchEventType::MOVED:
            return "moved";
        case eng::ui::Widget::TouchEventType::ENDED:
            return "ended";
        case eng::ui::Widget::TouchEventType::CANCELED:
            return "cancelled";
    }
    return "?";
}

}  // namespace uitest
