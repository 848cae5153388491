// The swallowing scene-graph touch listener a menu or scroll view keeps for itself: on while
// its owner runs, off when it leaves, or dropped for good when an owner drives the touch
// phases itself.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"

namespace eng {

class OwnTouchListener {
public:
    OwnTouchListener() = default;
    OwnTouchListener(const OwnTouchListener&) = delete;
    OwnTouchListener& operator=(const OwnTouchListener&) = delete;
    ~OwnTouchListener() {
        deactivate();
        if (_listener) {
            _listener->release();
        }
    }

    // Registers the listener (made on first use, bound to owner's four touch phases), unless
    // it was dropped for good.
    template <typename T>
    void activate(T* owner) {
        if (!_listener) {
            _listener = EventListenerTouchOneByOne::createFor(owner);
            _listener->retain();
        }
        if (!_dropped && !_registered) {
            Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
                _listener, owner);
            _registered = true;
        }
    }
    // Unregisters the listener if it is registered.
    void deactivate() {
        if (_registered) {
            Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
            _registered = false;
        }
    }
    // Unregisters the listener and keeps it off from now on.
    void dropForGood() {
        _dropped = true;
        deactivate();
    }
    bool isRegistered() const { return _registered; }

private:
    EventListenerTouchOneByOne* _listener = nullptr;
    bool _registered = false;
    bool _dropped = false;
};

}  // namespace eng
