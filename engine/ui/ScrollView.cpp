/*
 * Moves an inner Layout behind the view's clipping by drags, flicks and timed scrolls. On each
 * axis the resting range runs from getMinContainerPosition to 0, and position changes go through
 * moveInnerTo, which reports SCROLLING. While a finger is down handleTouch moves the content
 * itself and stores the last movement in _velocity. On release startMoving schedules step, which
 * coasts, springs back or follows a scrollToPosition target, and unschedules itself when at rest.
 * A new touch stops all of these.
 */
#include "engine/ui/ScrollView.h"

#include "engine/ui/ScrollInertia.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace ui {

namespace {
const char* const kStepKey = "kv_ui_scroll_step";
// Per 1/60 s: how much of the speed a flick keeps past an end (inside it, the shared
// inertia's), and how much of the distance back into range a spring-back covers.
constexpr float kOutOfRangeKeep = 0.5f;
constexpr float kBounceApproach = 0.2f;
constexpr float kStopSpeed = 0.5f;
}  // namespace

ScrollView* ScrollView::create() {
    return createWith(new ScrollView(), &ScrollView::init);
}

bool ScrollView::init() {
    if (!Layout::init()) {
        return false;
    }
    _inner = Layout::create();
    addOwnPart(_inner, 0);
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

std::vector<Widget*> ScrollView::getWidgetChildren() const {
    // The inner container is left out and its children are listed in its place, so callers see the
    // content as the view's own.
    std::vector<Widget*> out = _inner->getWidgetChildren();
    for (Widget* w : Layout::getWidgetChildren()) {
        if (w != _inner) {
            out.push_back(w);
        }
    }
    return out;
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    // The inner container is at least as large as the view. It is then placed to show the top: a
    // view 200 high with content 500 high gives y = -300.
    Size inner(std::max(size.width, view.width), std::max(size.height, view.height));
    _inner->setContentSize(inner);
    moveInnerTo(Vec2(0.f, view.height - inner.height));
}

const Size& ScrollView::getInnerContainerSize() const {
    return _inner->getContentSize();
}

const Vec2& ScrollView::getInnerContainerPosition() const {
    return _inner->getPosition();
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    // Not clamped, unlike scrollToPosition, so a position outside the range is taken as given.
    moveInnerTo(position);
}

Vec2 ScrollView::getMinContainerPosition() const {
    const Size& view = getContentSize();
    const Size& inner = _inner->getContentSize();
    // A view of 300 x 200 over content of 300 x 500 gives (0, -300). Capping at 0 keeps the bounds
    // in the order std::clamp needs.
    return Vec2(std::min(0.f, view.width - inner.width), std::min(0.f, view.height - inner.height));
}

Vec2 ScrollView::clampToRange(const Vec2& p) const {
    Vec2 lo = getMinContainerPosition();
    return Vec2(std::clamp(p.x, lo.x, 0.f), std::clamp(p.y, lo.y, 0.f));
}

Vec2 ScrollView::axisMask() const {
    switch (_direction) {
        case Direction::VERTICAL:
            return Vec2(0.f, 1.f);
        case Direction::HORIZONTAL:
            return Vec2(1.f, 0.f);
        case Direction::BOTH:
            return Vec2(1.f, 1.f);
        case Direction::NONE:
            break;
    }
    return Vec2(0.f, 0.f);
}

void ScrollView::moveInnerTo(const Vec2& p) {
    // Listeners hear only of real changes, not of a step that leaves the content in place.
    if (p == _inner->getPosition()) {
        return;
    }
    _inner->setPosition(p);
    if (_eventCallback) {
        // The listener may drop the view or set another callback, so both are kept alive through
        // the call.
        RefPtr<ScrollView> keep(this);
        EventCallback callback = _eventCallback;
        callback(this, EventType::SCROLLING);
    }
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // Covers a size change that comes before init() has made the inner container. Setting the size
    // again widens it where the view has outgrown it and returns the content to the top left.
    if (_inner) {
        setInnerContainerSize(_inner->getContentSize());
    }
}

void ScrollView::jumpToTop() {
    // y grows upwards: at y = 0 the bottom edges meet, and at the minimum the top edges do.
    moveInnerTo(Vec2(_inner->getPosition().x, getMinContainerPosition().y));
}
void ScrollView::jumpToBottom() {
    moveInnerTo(Vec2(_inner->getPosition().x, 0.f));
}
void ScrollView::jumpToLeft() {
    moveInnerTo(Vec2(0.f, _inner->getPosition().y));
}
void ScrollView::jumpToRight() {
    moveInnerTo(Vec2(getMinContainerPosition().x, _inner->getPosition().y));
}

void ScrollView::scrollToPosition(const Vec2& position, float seconds) {
    _scrollToTarget = clampToRange(position);
    // Zero or negative time jumps at once and avoids the division below.
    if (seconds <= 0.f) {
        _scrollTo = false;
        moveInnerTo(_scrollToTarget);
        return;
    }
    Vec2 gap = _scrollToTarget - _inner->getPosition();
    // Each axis has its own speed so that both arrive together: a gap of (100, -300) over 2 s
    // gives 50 and 150 units per second.
    _scrollToSpeed = Vec2(std::fabs(gap.x), std::fabs(gap.y)) / seconds;
    _scrollTo = true;
    _velocity = Vec2::ZERO;
    startMoving();
}

void ScrollView::startMoving() {
    _moving = true;
    if (!isScheduled(kStepKey)) {
        schedule([this](float dt) { step(dt); }, kStepKey);
    }
}

void ScrollView::step(float dt) {
    // Listeners called from moveInnerTo could release the view, and members are still used
    // afterwards.
    RefPtr<ScrollView> keep(this);
    Vec2 pos = _inner->getPosition();
    // Converts to units of 1/60 s, in which the slowing and spring-back constants are given; a dt
    // of 1/30 s counts as 2.
    float frames = dt * 60.f;
    if (_scrollTo) {
        Vec2 gap = _scrollToTarget - pos;
        Vec2 next = pos;
        float sx = _scrollToSpeed.x * dt, sy = _scrollToSpeed.y * dt;
        // An axis snaps to its target once the rest fits in this step, which makes the equality
        // test below come true.
        next.x = std::fabs(gap.x) <= sx ? _scrollToTarget.x : pos.x + (gap.x > 0 ? sx : -sx);
        next.y = std::fabs(gap.y) <= sy ? _scrollToTarget.y : pos.y + (gap.y > 0 ? sy : -sy);
        moveInnerTo(next);
        if (next == _scrollToTarget) {
            _scrollTo = false;
            _moving = false;
            unschedule(kStepKey);
        }
        return;
    }
    Vec2 inRange = clampToRange(pos);
    bool outside = inRange != pos;
    if (_velocity.length() > kStopSpeed) {
        // After one 1/60 s a velocity of 8 falls to 7.6 within the range but to 4 when the step
        // began outside it.
        pos += scroll::coast(_velocity, frames, outside ? kOutOfRangeKeep : scroll::kInertiaKeep);
        if (!_bounce) {
            // Without bounce only the axis that hit its end stops; the other goes on coasting.
            Vec2 clamped = clampToRange(pos);
            if (clamped.x != pos.x) {
                _velocity.x = 0.f;
            }
            if (clamped.y != pos.y) {
                _velocity.y = 0.f;
            }
            pos = clamped;
        }
        moveInnerTo(pos);
        return;
    }
    _velocity = Vec2::ZERO;
    if (outside) {
        _bouncing = true;
        // Compounded so that the frame rate does not matter: one unit of 1/60 s covers 0.2 of the
        // way and two cover 1 - 0.8 * 0.8 = 0.36, the same as two single steps.
        float approach = 1.f - std::pow(1.f - kBounceApproach, frames);
        Vec2 next = pos + (inRange - pos) * approach;
        // The approach shrinks with the distance and would not arrive by itself, so the last half
        // unit is closed at once. The following step finds the content in range and ends the
        // movement.
        if ((inRange - next).length() < 0.5f) {
            next = inRange;
        }
        moveInnerTo(next);
        return;
    }
    _moving = false;
    unschedule(kStepKey);
    if (_bouncing) {
        // Cleared before the callback, so one spring-back reports its end once.
        _bouncing = false;
        if (_eventCallback) {
            EventCallback callback = _eventCallback;
            callback(this, EventType::BOUNCE_ENDED);
        }
    }
}

void ScrollView::handleTouch(TouchEventType type, Touch* touch, Widget* sender) {
    Vec2 mask = axisMask();
    switch (type) {
        case TouchEventType::BEGAN:
            unschedule(kStepKey);
            _moving = false;
            _scrollTo = false;
            _velocity = Vec2::ZERO;
            _tracking = true;
            _dragging = false;
            break;
        case TouchEventType::MOVED: {
            if (!_tracking) {
                return;
            }
            Vec2 travelled = touch->getLocation() - touch->getStartLocation();
            // Only travel along an allowed axis counts: in a vertical view, 40 units sideways give
            // 0 and the sender keeps its touch.
            Vec2 along(travelled.x * mask.x, travelled.y * mask.y);
            if (!_dragging && along.length() > kDragThreshold) {
                _dragging = true;
                if (sender) {
                    sender->cancelTouchByContainer();
                }
            }
            if (!_dragging) {
                return;
            }
            Vec2 delta = touch->getDelta();
            delta = Vec2(delta.x * mask.x, delta.y * mask.y);
            Vec2 pos = _inner->getPosition();
            Vec2 inRange = clampToRange(pos + delta);
            Vec2 next = pos + delta;
            // From x = -2 a movement of 10 would reach 8, beyond the end at 0, so half of it is
            // applied and x becomes 3.
            if (_bounce) {
                // Past an end the content follows the finger at half speed.
                if (inRange.x != next.x) {
                    next.x = pos.x + delta.x * 0.5f;
                }
                if (inRange.y != next.y) {
                    next.y = pos.y + delta.y * 0.5f;
                }
            } else {
                next = inRange;
            }
            // The full movement is kept, not the halved one; it becomes the flick's speed if the
            // finger lifts now.
            _velocity = delta;
            moveInnerTo(next);
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            if (!_tracking) {
                return;
            }
            _tracking = false;
            if (!_inertia || !_dragging) {
                _velocity = Vec2::ZERO;
            }
            _dragging = false;
            // Started even with zero velocity, because content dragged past an end still has to
            // spring back; content in range stops on the first step.
            startMoving();
            break;
    }
}

void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
    RefPtr<ScrollView> keep(this);
    // The view handles the phase before the base class gets it, so a sender can already be
    // cancelled by then.
    handleTouch(type, touch, sender);
    Layout::interceptTouchEvent(type, sender, touch);
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // When the base class declines the touch, _tracking is not set by this call and a running
    // movement goes on.
    if (!Layout::onTouchBegan(touch, event)) {
        return false;
    }
    handleTouch(TouchEventType::BEGAN, touch, nullptr);
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    handleTouch(TouchEventType::MOVED, touch, nullptr);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    RefPtr<ScrollView> keep(this);
    Layout::onTouchEnded(touch, event);
    handleTouch(TouchEventType::ENDED, touch, nullptr);
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    RefPtr<ScrollView> keep(this);
    Layout::onTouchCancelled(touch, event);
    handleTouch(TouchEventType::CANCELED, touch, nullptr);
}

}  // namespace ui
}  // namespace eng
