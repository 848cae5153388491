// The scene-graph touch listener a node keeps for itself (layers, widgets, menus, the
// extension scroll view), its four phases bound to the owner's onTouchBegan / Moved / Ended /
// Cancelled: on while the owner wants touches, off when it does not, or dropped for good when
// an owner drives the touch phases itself.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/RefPtr.h"

namespace eng {

class OwnTouchListener {
public:
    OwnTouchListener() = default;
    OwnTouchListener(const OwnTouchListener&) = delete;
    OwnTouchListener& operator=(const OwnTouchListener&) = delete;
    ~OwnTouchListener() { deactivate(); }

    // Registers the listener (made on first use, bound to owner's four touch phases), unless
    // it was dropped for good.
    template <typename T>
    void activate(T* owner) {
        if (!_listener) {
            _listener = EventListenerTouchOneByOne::createFor(owner);
            _listener->setSwallowTouches(_swallow);
        }
        if (!_dropped && !_registered) {
            Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
                _listener.get(), owner);
            _registered = true;
        }
    }
    // Unregisters the listener if it is registered.
    void deactivate() {
        if (_registered) {
            Director::getInstance()->getEventDispatcher()->removeEventListener(_listener.get());
            _registered = false;
        }
    }
    // Unregisters the listener and keeps it off from now on.
    void dropForGood() {
        _dropped = true;
        deactivate();
    }
    bool isRegistered() const { return _registered; }
    // Whether a claimed touch stops at the owner (default true), now and once made.
    void setSwallowTouches(bool swallow) {
        _swallow = swallow;
        if (_listener) {
            _listener->setSwallowTouches(swallow);
        }
    }

private:
    RefPtr<EventListenerTouchOneByOne> _listener;
    bool _registered = false;
    bool _dropped = false;
    bool _swallow = true;
};

}  // namespace eng
