// The game in a browser page: the page's animation frames drive the engine's frame step,
// each frame goes to a canvas that fills the page, pointer events are the touch, Escape,
// Backspace and the browser's back are the back key, and a hidden page is the background.
// The page's script (web/kidsvet.js) calls the kv_web_* functions below as events arrive.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class CairoRenderer;

class WebBackend {
public:
    // Called after the view's frame size changed, so the game can redo its design resolution.
    using ResizeCallback = std::function<void(int width, int height)>;
    // One animation frame's work before drawing, given the seconds since the last one: by
    // default Director::step(dt).
    using StepFunction = std::function<void(float dt)>;

    // Draws into `renderer` (the Director's), which this backend shows on the canvas.
    explicit WebBackend(CairoRenderer& renderer);
    ~WebBackend();
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // The one backend of the page, for the page's event functions; null before and after.
    static WebBackend* instance();

    void setResizeCallback(ResizeCallback callback) { _onResize = std::move(callback); }
    void setStepFunction(StepFunction step) { _step = std::move(step); }

    // Starts the page's frame loop; returns at once (the browser calls back every frame).
    void start();

    // What the page's events do.
    void pointer(int kind, float x, float y);  // 0 down, 1 move, 2 up, 3 cancel (frame pixels)
    void backKey(bool pressed);
    void visibility(bool hidden);
    void resized(int width, int height);  // frame pixels
    void wheel(float x, float y, float dy);

    // One frame: the step, then what changed drawn and shown.
    void frame(double milliseconds);
    // Draws the running scene now and shows all of it.
    void drawNow();

    // The longest step one frame may take: after a stall the game skips time, not frames.
    static constexpr float kMaxFrameTime = 0.1f;

private:
    void present(bool all);

    CairoRenderer& _renderer;
    ResizeCallback _onResize;
    StepFunction _step;
    std::vector<uint8_t> _rgba;  // the canvas's copy of the frame, as the page's image data
    int _width = 0;
    int _height = 0;
    double _last = -1;
    bool _hidden = false;
    bool _down = false;
    bool _showAll = true;
};

}  // namespace eng
