// Listeners registered with the EventDispatcher. A listener is either tied to a node
// (scene-graph priority: active while the node runs, paused with it) or has a fixed priority.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace eng {

class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, MOUSE, CUSTOM };

    Type getType() const { return _type; }
    // A disabled listener is skipped.
    void setEnabled(bool on) { _enabled = on; }
    bool isEnabled() const { return _enabled; }
    // The node for scene-graph priority, or null.
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    // True while registered with the dispatcher.
    bool isRegistered() const { return _registered; }
    bool isPaused() const { return _paused; }
    // True when a handler is set (a listener without one is not worth registering).
    virtual bool checkAvailable() const = 0;
    // A copy with the same handlers, not registered.
    virtual EventListener* clone() const = 0;

protected:
    explicit EventListener(Type t) : _type(t) {}

private:
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _paused = false;
    bool _registered = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    uint64_t _order = 0;
};

// One-finger touch listener: onTouchBegan claims (true) or declines (false); only the
// claimer receives the moved, ended and cancelled events of that touch.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    // A swallowing listener whose four phases call target's onTouchBegan, onTouchMoved,
    // onTouchEnded and onTouchCancelled (virtual calls, so subclasses' versions run).
    template <typename T>
    static EventListenerTouchOneByOne* createFor(T* target) {
        auto* listener = create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [target](Touch* t, Event* e) {
            return target->onTouchBegan(t, e);
        };
        listener->onTouchMoved = [target](Touch* t, Event* e) { target->onTouchMoved(t, e); };
        listener->onTouchEnded = [target](Touch* t, Event* e) { target->onTouchEnded(t, e); };
        listener->onTouchCancelled = [target](Touch* t, Event* e) {
            target->onTouchCancelled(t, e);
        };
        return listener;
    }
    EventListenerTouchOneByOne* clone() const override;
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }
    // A claiming, swallowing listener hides the touch from listeners asked after it.
    void setSwallowTouches(bool on) { _swallow = on; }
    bool isSwallowTouches() const { return _swallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    bool _swallow = false;
    std::set<int> _claimed;
};

// Key presses and releases.
class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    EventListenerKeyboard* clone() const override;
    bool checkAvailable() const override {
        return static_cast<bool>(onKeyPressed) || static_cast<bool>(onKeyReleased);
    }

    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

// Mouse wheel turns. Every active listener hears a turn, topmost first, until one calls
// stopPropagation() on the event (a view that scrolled by it).
class EventListenerMouse : public EventListener {
public:
    static EventListenerMouse* create();
    EventListenerMouse* clone() const override;
    bool checkAvailable() const override { return static_cast<bool>(onMouseScroll); }

    std::function<void(EventMouse*)> onMouseScroll;

private:
    EventListenerMouse() : EventListener(Type::MOUSE) {}
};

// Named events sent with EventDispatcher::dispatchCustomEvent.
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);
    EventListenerCustom* clone() const override;
    bool checkAvailable() const override { return static_cast<bool>(_callback); }
    const std::string& getEventName() const { return _eventName; }

private:
    friend class EventDispatcher;
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    std::string _eventName;
    std::function<void(EventCustom*)> _callback;
};

}  // namespace eng
