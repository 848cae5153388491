/*
 * Creates listeners and copies them. Each create() hands back an autoreleased object, so a caller
 * that neither retains nor registers it loses it later. A clone() starts from a fresh create() and
 * takes over handlers and settings of its kind only, so registration, node, priority and the
 * enabled and paused flags are back at their defaults.
 */
#include "engine/core/EventListener.h"

namespace eng {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleased(new EventListenerTouchOneByOne());
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    // The set of claimed touches is not copied, so the new listener starts with no touch claimed.
    l->_swallow = _swallow;
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleased(new EventListenerKeyboard());
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    auto* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    return l;
}

EventListenerMouse* EventListenerMouse::create() {
    auto* l = new EventListenerMouse();
    l->autorelease();
    return l;
}

EventListenerMouse* EventListenerMouse::clone() const {
    auto* l = create();
    l->onMouseScroll = onMouseScroll;
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& cb) {
    auto* l = new EventListenerCustom();
    l->_eventName = eventName;
    l->_callback = cb;
    return autoreleased(l);
}

EventListenerCustom* EventListenerCustom::clone() const {
    return create(_eventName, _callback);
}

}  // namespace eng
