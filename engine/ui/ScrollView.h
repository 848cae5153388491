#pragma once
// ui::ScrollView: a window of its content size onto a larger inner container that the finger
// drags. After a flick the content keeps moving and slows down (inertia); dragged past an
// end it follows at half speed and springs back when let go (bounce). A drag that began on a
// child widget cancels that child's touch once it has moved more than kDragThreshold.
//
// Children that should scroll go into getInnerContainer(); the inner container's position
// is the scroll position: x in [view width - inner width, 0], y likewise.

#include "engine/ui/Layout.h"

#include <functional>

namespace eng {
namespace ui {

class ScrollView : public Layout {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType { SCROLLING, BOUNCE_ENDED };
    using EventCallback = std::function<void(Ref*, EventType)>;

    static constexpr float kDragThreshold = 10.f;

    // An empty vertical scroll view with clipping, bounce and inertia on.
    static ScrollView* create();
    bool init() override;

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounce = enabled; }
    bool isBounceEnabled() const { return _bounce; }
    void setInertiaScrollEnabled(bool enabled) { _inertia = enabled; }
    bool isInertiaScrollEnabled() const { return _inertia; }

    // The node that moves; scrolled children belong in it.
    Layout* getInnerContainer() const { return _inner; }
    // Size of the scrolled area (never smaller than the view); keeps the top-left in view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Scroll position (the inner container's bottom-left corner in the view).
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    // Lowest allowed position (view size - inner size, at most 0 on each axis).
    Vec2 getMinContainerPosition() const;

    // Jumps to an edge at once.
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // Moves to `position` (clamped into range) over `seconds`.
    void scrollToPosition(const Vec2& position, float seconds);
    // True while the content moves on its own (inertia, bounce or scrollTo).
    bool isAutoScrolling() const { return _moving; }

    // The one listener for scroll events (replaces the previous one): SCROLLING at every
    // change of position, BOUNCE_ENDED when a spring-back has settled.
    void addEventListener(EventCallback callback) { _eventCallback = std::move(callback); }

    std::vector<Widget*> getWidgetChildren() const override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    ScrollView() = default;
    void onSizeChanged() override;
    void handleTouch(TouchEventType type, Touch* touch, Widget* sender);
    void step(float dt);
    void startMoving();
    Vec2 clampToRange(const Vec2& p) const;
    Vec2 axisMask() const;
    void moveInnerTo(const Vec2& p);

    Layout* _inner = nullptr;
    Direction _direction = Direction::VERTICAL;
    bool _bounce = true;
    bool _inertia = true;
    bool _tracking = false;
    bool _dragging = false;
    bool _moving = false;
    bool _bouncing = false;
    Vec2 _velocity;  // design units per 1/60 s
    bool _scrollTo = false;
    Vec2 _scrollToTarget;
    Vec2 _scrollToSpeed;
    EventCallback _eventCallback;
};

}  // namespace ui
}  // namespace eng
