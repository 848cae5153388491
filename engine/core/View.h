// The display surface: frame size in pixels, the design resolution and the mapping between
// them, and the entry points for raw input (frame pixels, top-left origin).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace eng {

enum class ResolutionPolicy {
    // Stretch each axis to fill the frame.
    EXACT_FIT,
    // Scale uniformly until the frame is covered; the overflow is cropped.
    NO_BORDER,
    // Scale uniformly until the design fits; borders remain.
    SHOW_ALL,
};

class View {
public:
    explicit View(const std::string& name = "view");

    const std::string& getViewName() const { return _name; }
    // Size of the frame in pixels.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return _frameSize; }
    // The size in design units the scenes are laid out in.
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return _designSize; }
    ResolutionPolicy getResolutionPolicy() const { return _policy; }
    // Pixels per design unit.
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // The part of the design area that is on screen.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Rect getVisibleRect() const;
    // The design area in frame pixels (bottom-left origin).
    const Rect& getViewPortRect() const { return _viewPort; }
    // A frame pixel (top-left origin) in design units (bottom-left origin).
    Vec2 frameToDesign(float x, float y) const;
    // A design point in frame pixels (top-left origin).
    Vec2 designToFrame(const Vec2& p) const;

    // Raw input; queued and handled at the start of the next Director::step.
    void handleTouchBegin(int id, float x, float y);
    void handleTouchMove(int id, float x, float y);
    void handleTouchEnd(int id, float x, float y);
    void handleTouchCancel(int id, float x, float y);
    void handleKey(EventKeyboard::KeyCode code, bool pressed);
    // A mouse wheel turn with the pointer at frame pixel (x, y); notches as in EventMouse.
    void handleMouseScroll(float x, float y, float scrollX, float scrollY);
    // Hands queued input to the event dispatcher (called by the director).
    void dispatchPendingInput();
    size_t getPendingInputCount() const { return _pending.size(); }
    // Moves the points of queued touch input by `by` (design units): they were taken in a
    // layout that has since moved by that much.
    void carryQueuedTouches(const Vec2& by);
    // Drops queued input.
    void clearPendingInput() { _pending.clear(); }

    // Whether a real window backs the view (the headless one has none).
    void setHasWindow(bool w) { _hasWindow = w; }
    bool hasWindow() const { return _hasWindow; }

private:
    void updateScale();

    enum class InputKind { BEGIN, MOVE, END, CANCEL, KEY, SCROLL };
    struct Input {
        InputKind kind;
        int id;
        Vec2 point;
        EventKeyboard::KeyCode key;
        bool pressed;
        Vec2 scroll;
    };

    std::string _name;
    Size _frameSize{960.f, 640.f};
    Size _designSize{960.f, 640.f};
    ResolutionPolicy _policy = ResolutionPolicy::NO_BORDER;
    float _scaleX = 1.f, _scaleY = 1.f;
    Rect _viewPort{0.f, 0.f, 960.f, 640.f};
    std::vector<Input> _pending;
    bool _hasWindow = false;
};

}  // namespace eng
