#pragma once

#include <SDL.h>

#include <vector>

namespace eng {

// What one window event means for the game.
struct SdlInputAction {
    enum class Kind {
        TouchBegin,   // x, y in frame pixels, top-left origin
        TouchMove,    // x, y
        TouchEnd,     // x, y
        TouchCancel,  // x, y: the last known point
        Wheel,        // x, y: the pointer; scrollX, scrollY: notches (y > 0 away from the user)
        BackKey,      // pressed
        ToggleFullscreen,  //
        Resized,           // width, height: the window's new size
        FocusLost,         //
        EnterBackground,   //
        EnterForeground,   //
        Quit,              //
    };
    Kind kind = Kind::Quit;
    float x = 0.0f;
    float y = 0.0f;
    bool pressed = false;
    int width = 0;
    int height = 0;
    float scrollX = 0.0f;
    float scrollY = 0.0f;
};

// Turns SDL events into the game's single touch, back key and lifecycle changes. The left
// mouse button or the first finger on a touch screen is the touch; whichever starts first
// owns it until it lifts, and other fingers are ignored. Holds no window: tests feed it
// hand-made events. The mouse wheel turns over the pointer's place, in whole notches, with
// the system's "natural scrolling" flip undone.
class SdlInput {
public:
    // The touch id handed to the view: there is only ever one touch.
    static constexpr int kTouchId = 0;

    // Window size in window coordinates and frame size in pixels, for mapping points.
    void setSizes(int windowWidth, int windowHeight, int frameWidth, int frameHeight);
    // The actions one event stands for (often none).
    std::vector<SdlInputAction> translate(const SDL_Event& event);
    // Whether a touch is down now.
    bool isTouching() const { return _source != Source::None; }
    // Whether the window is minimised or hidden.
    bool isInBackground() const { return _background; }

private:
    enum class Source { None, Mouse, Finger };

    void begin(std::vector<SdlInputAction>& out, Source source, float x, float y);
    void push(std::vector<SdlInputAction>& out, SdlInputAction::Kind kind, float x, float y);
    void windowEvent(const SDL_WindowEvent& event, std::vector<SdlInputAction>& out);
    void mouseEvent(const SDL_Event& event, std::vector<SdlInputAction>& out);
    void fingerEvent(const SDL_TouchFingerEvent& event, Uint32 type,
                     std::vector<SdlInputAction>& out);
    void keyEvent(const SDL_KeyboardEvent& event, std::vector<SdlInputAction>& out);
    void goBackground(std::vector<SdlInputAction>& out);
    void goForeground(std::vector<SdlInputAction>& out);
    float mouseX(int x) const;
    float mouseY(int y) const;

    Source _source = Source::None;
    SDL_FingerID _finger = 0;
    float _lastX = 0.0f;
    float _lastY = 0.0f;
    // Where the mouse pointer was last seen, button down or not (frame pixels).
    float _pointerX = 0.0f;
    float _pointerY = 0.0f;
    bool _background = false;
    int _windowWidth = 1;
    int _windowHeight = 1;
    int _frameWidth = 1;
    int _frameHeight = 1;
};

}  // namespace eng
