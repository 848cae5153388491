#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/sdl/SdlInput.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace eng {

class CairoRenderer;

// How a finished frame reaches the window.
enum class SdlPresent {
    Auto,      // the GPU renderer where a real GPU drives it, else the window's surface
    Renderer,  // an SDL renderer (accelerated when there is one), the frame as a texture
    Surface,   // the window's own surface: one copy of what changed, no renderer at all
};

// How the desktop window starts.
struct SdlWindowOptions {
    int width = 1136;  // frame size in pixels
    int height = 640;
    bool fullscreen = false;
    std::string title = "Kids Vet";
    SdlPresent present = SdlPresent::Auto;
    // Every frame drawn whole instead of only what changed (to measure the difference).
    bool fullRedraw = false;
    // A PNG shown as the window's icon in title bars and task switchers ("": SDL's own).
    std::string iconPath;
};

// The desktop program's window: shows the software frame through the window's surface (where
// an SDL renderer would itself be software: no GPU, or OpenGL served by a software rasteriser)
// or an SDL streaming texture, copying only the rectangles the frame changed; feeds mouse,
// touch and keys to the Director's view, reports focus, minimising and resizing, and runs the
// frame loop. Without a display open() fails with one log line.
class SdlWindowBackend {
public:
    // Called after the view's frame size changed, so the game can redo its design resolution.
    using ResizeCallback = std::function<void(int width, int height)>;

    explicit SdlWindowBackend(SdlWindowOptions options = {});
    ~SdlWindowBackend();
    SdlWindowBackend(const SdlWindowBackend&) = delete;
    SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

    // Opens the window, sizes the view's frame to it and attaches a renderer to the Director.
    // False (and one log line) when there is no display: SDL's drivers that show nothing
    // (offscreen, dummy) count only when SDL_VIDEODRIVER names them.
    bool open();
    // Whether open() succeeded.
    bool isOpen() const { return _window != nullptr; }
    // Sets what runs after a resize (default: the same design resolution is applied again).
    void setResizeCallback(ResizeCallback callback) { _onResize = std::move(callback); }
    // Sees every key press and release (auto-repeats excluded) before the game does; true
    // consumes the key. Empty removes it.
    using KeyCallback = std::function<bool(SDL_Keycode key, bool pressed)>;
    void setKeyCallback(KeyCallback callback) { _onKey = std::move(callback); }
    // Takes the renderer's frame size, scale and origin from the view again; call after the
    // game set its design resolution.
    void syncFrameWithView();

    // Handles every queued SDL event; false once the program was asked to quit.
    bool processEvents();
    // Does what one translated event stands for.
    void apply(const SdlInputAction& action);
    // Shows the renderer's current frame.
    void present();
    // One frame: events, Director::step(dt) with dt clamped, present. False once quitting.
    bool runFrame(float dt);
    // The frame loop at the Director's frame interval until the window closes; returns 0.
    int run();

    // Shows the PNG at `path` as the window's icon; false (one log line, the icon as it was)
    // when the picture cannot be read or there is no window.
    bool setIcon(const std::string& path);

    // Switches between a window and the whole screen.
    void setFullscreen(bool on);
    // Whether the window covers the screen.
    bool isFullscreen() const { return _fullscreen; }
    // Ends run() after the current frame.
    void requestQuit() { _quit = true; }
    // Whether the program was asked to quit.
    bool isQuitRequested() const { return _quit; }
    // The renderer the Director draws into (null before open()).
    CairoRenderer* getRenderer() const { return _renderer.get(); }
    // Whether frames go through the window's surface rather than an SDL renderer.
    bool presentsThroughSurface() const { return _surface; }
    // The SDL window (null before open()), for icons and tests.
    SDL_Window* getWindow() const { return _window; }
    // The translator of input events.
    const SdlInput& getInput() const { return _input; }

    // Whether an SDL video driver shows nothing on any screen.
    static bool isInvisibleVideoDriver(const std::string& name);

    // The longest frame time handed to the Director: a stall must not jump the game ahead.
    static constexpr float kMaxFrameTime = 1.0f / 15.0f;
    // A measured frame time made safe for Director::step: 0..kMaxFrameTime.
    static float clampFrameTime(double seconds);

private:
    void resized(int windowWidth, int windowHeight);
    bool ensureTexture(int width, int height);
    void presentToSurface();

    SdlWindowOptions _options;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    SDL_Texture* _texture = nullptr;
    int _textureWidth = 0;
    int _textureHeight = 0;
    std::unique_ptr<CairoRenderer> _renderer;
    SdlInput _input;
    ResizeCallback _onResize;
    KeyCallback _onKey;
    bool _fullscreen = false;
    bool _quit = false;
    bool _videoInitialised = false;
    bool _surface = false;  // frames go through the window's surface
    bool _showAll = true;   // the next present copies the whole frame
};

}  // namespace eng
