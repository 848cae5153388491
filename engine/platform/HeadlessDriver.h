// Runs the engine without a window: fixed 1/60 s frames at a chosen frame size, input
// injected in world design units, and helpers that read like a player's actions.
//
//   eng::HeadlessDriver driver(1920, 1080);
//   driver.launch(app);          // applicationDidFinishLaunching + first frame
//   driver.tap(480, 320);        // down, one frame, up, one frame
//   driver.drag({100, 100}, {300, 100}, 10);
//   driver.advance(0.5f);        // 30 frames
//   driver.pressBack();
//   driver.attachRenderer();     // optional: every frame is drawn too
//   driver.screenshot("home.png");
//
// The Director has a renderer from the start, as it has with a window: a software renderer
// on an off-screen frame of the view's size. Frames are drawn into it only after
// attachRenderer() (playing needs no pictures, so scripted runs stay fast); screenshots and
// game code that asks the renderer for pending drawing work either way.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vec2.h"

namespace eng {

class Application;
class CairoRenderer;

class HeadlessDriver {
public:
    // Seconds per frame.
    static constexpr float FRAME_DT = 1.f / 60.f;

    // Resets the director, gives its view the frame size in pixels and the Director an
    // off-screen renderer of that size.
    explicit HeadlessDriver(float frameWidth = 960.f, float frameHeight = 640.f);
    ~HeadlessDriver();

    // Calls app.applicationDidFinishLaunching(), sizes the renderer's frame for the design
    // resolution the game chose and steps one frame so the first scene enters; returns what
    // the application returned.
    bool launch(Application& app);
    Application* getApplication() const { return _app; }

    // One frame of FRAME_DT.
    void stepFrame();
    // n frames.
    void stepFrames(int n);
    // As many frames as it takes for `seconds` to pass (rounded to whole frames).
    void advance(float seconds);
    // Frames stepped through this driver.
    int getFrameCount() const { return _frames; }

    // Raw touches at world design points; each is handled at the next frame.
    void touchDown(const Vec2& p, int id = 0);
    void touchMove(const Vec2& p, int id = 0);
    void touchUp(const Vec2& p, int id = 0);
    void touchCancel(const Vec2& p, int id = 0);

    // Down, one frame, up, one frame.
    void tap(float x, float y);
    void tap(const Vec2& p) { tap(p.x, p.y); }
    // Down at from, `steps` moves to to (one frame each), up, one frame.
    void drag(const Vec2& from, const Vec2& to, int steps);
    // Down at the first point, then moves along the path split into `steps` equal-time moves
    // (at least one per segment), up at the last point.
    void drag(const std::vector<Vec2>& path, int steps);
    // Back key pressed and released, one frame.
    void pressBack();
    // Any key pressed and released, one frame.
    void pressKey(int keyCode);

    // The application's background / foreground hooks and the engine's announcements.
    void enterBackground();
    void enterForeground();

    // Makes every frame draw into the renderer, its frame sized like the view again (call
    // after a change of design resolution).
    CairoRenderer* attachRenderer();
    // The Director's renderer while this driver is the latest one (never null).
    CairoRenderer* getRenderer() const { return _renderer.get(); }
    // True once attachRenderer() made every frame draw.
    bool drawsEveryFrame() const { return _drawEveryFrame; }
    // Replaces how screenshots are written (default: draw the running scene with the
    // attached renderer and save the frame as PNG).
    using ScreenshotFunction = std::function<bool(const std::string& path)>;
    void setScreenshotFunction(ScreenshotFunction fn) { _screenshot = std::move(fn); }
    // Writes a PNG of the running scene; false (and one log line) without a scene.
    bool screenshot(const std::string& path);

    // Converts a world design point to frame pixels (top-left origin).
    Vec2 toFrame(const Vec2& p) const;

private:
    Application* _app = nullptr;
    int _frames = 0;
    ScreenshotFunction _screenshot;
    std::unique_ptr<CairoRenderer> _renderer;
    bool _drawEveryFrame = false;
};

}  // namespace eng
