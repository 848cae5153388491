/*
 * Plays an application from a script by stepping the director with a fixed time step. The raw
 * touch methods only queue input in the view, and a later stepFrame() delivers it; tap(), drag()
 * and pressKey() step frames themselves. Points are turned into frame pixels and converted back by
 * the view, so scripted touches go through its normal input entry points. A renderer is installed
 * from the start, but the draw hook uses it only once a flag is set.
 */
#include "engine/platform/HeadlessDriver.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/View.h"
#include "engine/render/CairoRenderer.h"

namespace eng {

namespace {
View* view() {
    return Director::getInstance()->getView();
}
}  // namespace

HeadlessDriver::HeadlessDriver(float frameWidth, float frameHeight) {
    Director* d = Director::getInstance();
    d->reset();
    d->getView()->setFrameSize(frameWidth, frameHeight);
    d->getView()->setDesignResolutionSize(frameWidth, frameHeight, ResolutionPolicy::NO_BORDER);
    // Game code may ask the Director's renderer to execute pending drawing at any time, as
    // with a window; frames are drawn only once attachRenderer() asks for it.
    _renderer = std::make_unique<CairoRenderer>();
    _renderer->setFrameFromView();
    d->setRenderer(_renderer.get());
    // The hook reads the flag on every call, so attachRenderer() can switch drawing on later
    // without a new hook.
    d->setDrawHook([this](Renderer&, Scene& scene) {
        if (_drawEveryFrame) {
            _renderer->renderScene(&scene);
        }
    });
}

HeadlessDriver::~HeadlessDriver() {
    // Only when it is still the Director's: a newer driver may have taken over.
    _renderer->detachFromDirector();
}

CairoRenderer* HeadlessDriver::attachRenderer() {
    _renderer->setFrameFromView();
    _drawEveryFrame = true;
    return _renderer.get();
}

bool HeadlessDriver::launch(Application& app) {
    // Kept as a plain pointer for the background and foreground hooks, so the application must
    // outlive its use here.
    _app = &app;
    bool ok = app.applicationDidFinishLaunching();
    _renderer->setFrameFromView();
    stepFrame();
    return ok;
}

void HeadlessDriver::stepFrame() {
    Director::getInstance()->step(FRAME_DT);
    ++_frames;
}

void HeadlessDriver::stepFrames(int n) {
    for (int i = 0; i < n; ++i) {
        stepFrame();
    }
}

void HeadlessDriver::advance(float seconds) {
    // Rounding matters: FRAME_DT as a float is slightly above 1/60, so 0.5 / FRAME_DT is just
    // under 30 and truncation would lose a frame. Negative times give no frames.
    int n = static_cast<int>(std::lround(static_cast<double>(seconds) / FRAME_DT));
    stepFrames(std::max(0, n));
}

Vec2 HeadlessDriver::toFrame(const Vec2& p) const {
    return view()->designToFrame(p);
}

void HeadlessDriver::touchDown(const Vec2& p, int id) {
    Vec2 f = toFrame(p);
    view()->handleTouchBegin(id, f.x, f.y);
}

void HeadlessDriver::touchMove(const Vec2& p, int id) {
    Vec2 f = toFrame(p);
    view()->handleTouchMove(id, f.x, f.y);
}

void HeadlessDriver::touchUp(const Vec2& p, int id) {
    Vec2 f = toFrame(p);
    view()->handleTouchEnd(id, f.x, f.y);
}

void HeadlessDriver::touchCancel(const Vec2& p, int id) {
    Vec2 f = toFrame(p);
    view()->handleTouchCancel(id, f.x, f.y);
}

void HeadlessDriver::tap(float x, float y) {
    touchDown(Vec2(x, y));
    // A frame between down and up lets the game see the touch held; otherwise both would arrive in
    // one step.
    stepFrame();
    touchUp(Vec2(x, y));
    stepFrame();
}

void HeadlessDriver::drag(const Vec2& from, const Vec2& to, int steps) {
    drag(std::vector<Vec2>{from, to}, steps);
}

// A single point acts as a tap, and an empty path does nothing, not even a frame.
void HeadlessDriver::drag(const std::vector<Vec2>& path, int steps) {
    if (path.empty()) {
        return;
    }
    touchDown(path.front());
    stepFrame();
    if (path.size() > 1) {
        // Spread the steps over the segments by length; each segment gets at least one.
        std::vector<float> lengths;
        float total = 0.f;
        for (size_t i = 1; i < path.size(); ++i) {
            lengths.push_back(path[i - 1].distance(path[i]));
            total += lengths.back();
        }
        int segments = static_cast<int>(lengths.size());
        int budget = std::max(steps, segments);
        for (int s = 0; s < segments; ++s) {
            // Segments of 100 and 300 units with 8 steps get 2 and 6 moves. Each share is rounded
            // on its own, so the total can differ from steps. If all points coincide, total is 0
            // and the division is skipped.
            int n = total > 0.f ? static_cast<int>(std::lround(budget * lengths[s] / total)) : 1;
            n = std::max(1, n);
            // Starts at 1 because the touch is already at the segment's start; k == n lands on its
            // end.
            for (int k = 1; k <= n; ++k) {
                touchMove(path[s].lerp(path[s + 1], static_cast<float>(k) / n));
                stepFrame();
            }
        }
    }
    touchUp(path.back());
    stepFrame();
}

void HeadlessDriver::pressBack() {
    pressKey(static_cast<int>(EventKeyboard::KeyCode::KEY_BACK));
}

void HeadlessDriver::pressKey(int keyCode) {
    auto code = static_cast<EventKeyboard::KeyCode>(keyCode);
    // Both halves are queued before the step, so one frame delivers press and release in that
    // order.
    view()->handleKey(code, true);
    view()->handleKey(code, false);
    stepFrame();
}

void HeadlessDriver::enterBackground() {
    if (_app) {
        _app->enterBackground();
    }
}

void HeadlessDriver::enterForeground() {
    if (_app) {
        _app->enterForeground();
    }
}

bool HeadlessDriver::screenshot(const std::string& path) {
    // A custom function takes over completely, even when no scene is running.
    if (_screenshot) {
        return _screenshot(path);
    }
    if (!Director::getInstance()->getRunningScene()) {
        logWarning("HeadlessDriver: no scene, screenshot %s not written", path.c_str());
        return false;
    }
    // Draw now so the picture shows the current state, not the last frame's.
    _renderer->setFrameFromView();
    _renderer->renderScene(Director::getInstance()->getRunningScene());
    return _renderer->saveFrame(path);
}

}  // namespace eng
