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

// How the desktop window starts.
struct SdlWindowOptions {
    int width = 1136;  // frame size in pixels
    int height = 640;
    bool fullscreen = false;
    std::string title = "Kids Vet";
};

// The desktop program's window: shows the software frame through an SDL streaming texture,
// feeds mouse, touch and keys to the Director's view, reports focus, minimising and
// resizing, and runs the frame loop. Without a display open() fails with one log line.
class SdlWindowBackend {
public:
    // Called after the view's frame size changed, so the game can redo its design resolution.
    using ResizeCallback = std::function<void(int width, int height)>;

    explicit SdlWindowBackend(SdlWindowOptions options = {});
    ~SdlWindowBackend();
    SdlWindowBackend(const SdlWindowBackend&) = delete;
    SdlWindowBackend& operator=(const SdlWindowBackend&) = delete;

    // Opens the window, sizes the view's frame to it and attaches a renderer to the Director.
    // False (and one log line) when there is no display.
    bool open();
    // Whether open() succeeded.
    bool isOpen() const { return m_window != nullptr; }
    // Sets what runs after a resize (default: the same design resolution is applied again).
    void setResizeCallback(ResizeCallback callback) { m_onResize = std::move(callback); }
    // Sees every key press and release (auto-repeats excluded) before the game does; true
    // consumes the key. Empty removes it.
    using KeyCallback = std::function<bool(SDL_Keycode key, bool pressed)>;
    void setKeyCallback(KeyCallback callback) { m_onKey = std::move(callback); }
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

    // Switches between a window and the whole screen.
    void setFullscreen(bool on);
    // Whether the window covers the screen.
    bool isFullscreen() const { return m_fullscreen; }
    // Ends run() after the current frame.
    void requestQuit() { m_quit = true; }
    // Whether the program was asked to quit.
    bool isQuitRequested() const { return m_quit; }
    // The renderer the Director draws into (null before open()).
    CairoRenderer* getRenderer() const { return m_renderer.get(); }
    // The SDL window (null before open()), for icons and tests.
    SDL_Window* getWindow() const { return m_window; }
    // The translator of input events.
    const SdlInput& getInput() const { return m_input; }

    // The longest frame time handed to the Director: a stall must not jump the game ahead.
    static constexpr float kMaxFrameTime = 1.0f / 15.0f;
    // A measured frame time made safe for Director::step: 0..kMaxFrameTime.
    static float clampFrameTime(double seconds);

private:
    void resized(int windowWidth, int windowHeight);
    bool ensureTexture(int width, int height);

    SdlWindowOptions m_options;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    std::unique_ptr<CairoRenderer> m_renderer;
    SdlInput m_input;
    ResizeCallback m_onResize;
    KeyCallback m_onKey;
    bool m_fullscreen = false;
    bool m_quit = false;
    bool m_videoInitialised = false;
};

}  // namespace eng
