/*
 * Maps between frame pixels and design units, and queues raw input until it is dispatched. Changes
 * of frame size, design size or policy go through updateScale, which rebuilds the scales and
 * viewport that the conversions read. Points are converted when they are queued, so a later resize
 * does not alter them; carryQueuedTouches can shift them before dispatchPendingInput hands them on
 * in arrival order.
 */
#include "engine/core/View.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace eng {

View::View(const std::string& name) : _name(name) {
    updateScale();
}

void View::setFrameSize(float width, float height) {
    // The floor of one pixel keeps a 0 x 0 frame from giving a zero scale, by which frameToDesign
    // divides.
    _frameSize = Size(std::max(1.f, width), std::max(1.f, height));
    updateScale();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A rejected size also leaves the policy unchanged. updateScale divides by the design size, so
    // zero must not get through.
    if (width <= 0.f || height <= 0.f) {
        return;
    }
    _designSize = Size(width, height);
    _policy = policy;
    updateScale();
}

void View::updateScale() {
    float sx = _frameSize.width / _designSize.width;
    float sy = _frameSize.height / _designSize.height;
    switch (_policy) {
        case ResolutionPolicy::EXACT_FIT:
            _scaleX = sx;
            _scaleY = sy;
            break;
        case ResolutionPolicy::NO_BORDER:
            _scaleX = _scaleY = std::max(sx, sy);
            break;
        case ResolutionPolicy::SHOW_ALL:
            _scaleX = _scaleY = std::min(sx, sy);
            break;
    }
    float w = _designSize.width * _scaleX, h = _designSize.height * _scaleY;
    // Centres the scaled design in the frame. For a 1920 x 1080 frame and a 960 x 640 design, sx
    // is 2 and sy 1.6875: NO_BORDER takes 2 and gives origin (0, -100), size 1920 x 1280; SHOW_ALL
    // takes 1.6875 and gives origin (150, 0), size 1620 x 1080.
    _viewPort = Rect((_frameSize.width - w) * 0.5f, (_frameSize.height - h) * 0.5f, w, h);
}

// Only NO_BORDER crops, so the other policies show the whole design. In the example of
// updateScale, 1920 x 1080 at scale 2 shows 960 x 540, with the visible origin at (0, 50).
Size View::getVisibleSize() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    }
    return _designSize;
}

Vec2 View::getVisibleOrigin() const {
    if (_policy == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        return Vec2((_designSize.width - v.width) * 0.5f, (_designSize.height - v.height) * 0.5f);
    }
    return Vec2::ZERO;
}

Rect View::getVisibleRect() const {
    return Rect(getVisibleOrigin(), getVisibleSize());
}

Vec2 View::frameToDesign(float x, float y) const {
    // Flips y before the viewport offset is removed, as _viewPort has a bottom-left origin. With
    // NO_BORDER as above, pixel (0, 0) gives (0, (1080 + 100) / 2) = (0, 590), the top of the
    // visible area. Pixels in a SHOW_ALL border give points outside the design; nothing is
    // clamped.
    float yUp = _frameSize.height - y;
    return Vec2((x - _viewPort.origin.x) / _scaleX, (yUp - _viewPort.origin.y) / _scaleY);
}

Vec2 View::designToFrame(const Vec2& p) const {
    float x = p.x * _scaleX + _viewPort.origin.x;
    float yUp = p.y * _scaleY + _viewPort.origin.y;
    return Vec2(x, _frameSize.height - yUp);
}

void View::handleTouchBegin(int id, float x, float y) {
    _pending.push_back(Input{InputKind::BEGIN, id, frameToDesign(x, y),
                             EventKeyboard::KeyCode::KEY_NONE, false, Vec2()});
}

void View::handleTouchMove(int id, float x, float y) {
    _pending.push_back(Input{InputKind::MOVE, id, frameToDesign(x, y),
                             EventKeyboard::KeyCode::KEY_NONE, false, Vec2()});
}

void View::handleTouchEnd(int id, float x, float y) {
    _pending.push_back(Input{InputKind::END, id, frameToDesign(x, y),
                             EventKeyboard::KeyCode::KEY_NONE, false, Vec2()});
}

void View::handleTouchCancel(int id, float x, float y) {
    _pending.push_back(Input{InputKind::CANCEL, id, frameToDesign(x, y),
                             EventKeyboard::KeyCode::KEY_NONE, false, Vec2()});
}

void View::handleKey(EventKeyboard::KeyCode code, bool pressed) {
    _pending.push_back(Input{InputKind::KEY, 0, Vec2(), code, pressed, Vec2()});
}

void View::handleMouseScroll(float x, float y, float scrollX, float scrollY) {
    _pending.push_back(Input{InputKind::SCROLL, 0, frameToDesign(x, y),
                             EventKeyboard::KeyCode::KEY_NONE, false, Vec2(scrollX, scrollY)});
}

void View::carryQueuedTouches(const Vec2& by) {
    for (Input& in : _pending) {
        // Scroll entries keep their pointer position, and keys have no point to move.
        if (in.kind == InputKind::BEGIN || in.kind == InputKind::MOVE ||
            in.kind == InputKind::END || in.kind == InputKind::CANCEL) {
            in.point = in.point + by;
        }
    }
}

void View::dispatchPendingInput() {
    std::vector<Input> batch;
    // Input queued by a handler during the loop lands in the emptied _pending and waits for the
    // next call, so the vector being walked does not change. For the same reason,
    // clearPendingInput called from a handler does not stop the current batch.
    batch.swap(_pending);
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    for (const Input& in : batch) {
        switch (in.kind) {
            case InputKind::BEGIN:
                d->dispatchTouchBegan(in.id, in.point);
                break;
            case InputKind::MOVE:
                d->dispatchTouchMoved(in.id, in.point);
                break;
            case InputKind::END:
                d->dispatchTouchEnded(in.id, in.point);
                break;
            case InputKind::CANCEL:
                d->dispatchTouchCancelled(in.id, in.point);
                break;
            case InputKind::KEY:
                d->dispatchKeyboard(in.key, in.pressed);
                break;
            case InputKind::SCROLL:
                d->dispatchMouseScroll(in.point, in.scroll.x, in.scroll.y);
                break;
        }
    }
}

}  // namespace eng
